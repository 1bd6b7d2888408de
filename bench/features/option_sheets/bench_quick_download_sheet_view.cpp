// The quick download sheet on screen over a large extraction (60 qualities,
// 200 subtitle tracks), offscreen: from the call that opens it to its first
// frame (the basic tab; the options panel is built after it); from the
// press on the advanced tab right after opening, which builds the panel at
// once, to the frame that shows it; and from that press once the panel is
// built.
#include "features/option_sheets/large_extraction.h"
#include "features/option_sheets/presentation/option_sheet_text.h"
#include "features/option_sheets/presentation/quick_download_sheet_model.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Korvel_OptionSheetsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_CommandBarPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;

namespace {

// Ports that answer nothing: no free space known, no folder picked, no measurement.
class QuietSheetPorts final : public QuickDownloadFolders,
                              public QuickDownloadToasts,
                              public QuickDownloadPresetMemory,
                              public QuickDownloadDevicePlayback,
                              public QuickDownloadLibraryDestination {
public:
    QCoro::Task<std::optional<qint64>> freeBytes(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> canWrite(QString) override { co_return false; }
    QCoro::Task<std::optional<QString>> pickFolder(QString, std::optional<QString>) override {
        co_return std::nullopt;
    }
    void showError(const QString&) override {}
    void showWarning(const QString&) override {}
    QCoro::Task<> remember(FormatPresetExtended) override { co_return; }
    QCoro::Task<std::optional<DevicePlaybackSupport>> remeasure() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> load() override { co_return std::nullopt; }
    QCoro::Task<bool> commit(QString) override { co_return false; }
};

QuickDownloadSheetModel::Ports ports() {
    const auto quiet = std::make_shared<QuietSheetPorts>();
    return {quiet, quiet, quiet, quiet, quiet};
}

QuickDownloadSheetModel::Deps deps() {
    QuickDownloadSheetModel::Deps d;
    d.context.settings.subtitlesEnabled = true;
    d.context.settings.subtitlesLanguages = {QStringLiteral("l150")};
    d.context.downloadPath = QStringLiteral("/home/user/Downloads");
    d.tr = &optionSheetText;
    return d;
}

// A shown 1280 × 800 window that the sheet opens over.
struct Host {
    test::EnglishTranslations english;
    std::unique_ptr<QQuickView> view =
        test::makeView(test::kThemedHostScene, {{QStringLiteral("dark"), false}}, QSize(1280, 800));
};

// Opens the sheet; the model, once the sheet is on screen.
QuickDownloadSheetModel* open(Host& host, std::optional<QCoro::Task<std::optional<DownloadConfig>>>& showing) {
    QuickDownloadOpening opening;
    opening.info = bench::largeExtraction();
    showing.emplace(runQuickDownloadSheet(host.view->rootObject(), opening, deps(), ports()));
    host.view->grabWindow();
    QObject* sheet = test::findAnywhere(*host.view, QStringLiteral("quick-download-sheet"));
    if (!sheet || !sheet->property("opened").toBool())
        return nullptr;
    return sheet->property("model").value<QuickDownloadSheetModel*>();
}

void close(QuickDownloadSheetModel* model, std::optional<QCoro::Task<std::optional<DownloadConfig>>>& showing) {
    if (model)
        model->cancel();
    test::waitTask(std::move(*showing));
    showing.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenToFirstFrame(benchmark::State& state) {
    Host host;
    std::optional<QCoro::Task<std::optional<DownloadConfig>>> showing;
    close(open(host, showing), showing); // loads the sheet's types once
    for (auto _ : state) {
        QuickDownloadSheetModel* model = open(host, showing);
        state.PauseTiming();
        if (!model) {
            state.SkipWithError("the sheet did not show");
            break;
        }
        close(model, showing);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_AdvancedTabChosenAtOnce(benchmark::State& state) {
    Host host;
    std::optional<QCoro::Task<std::optional<DownloadConfig>>> showing;
    close(open(host, showing), showing); // loads the sheet's types once
    for (auto _ : state) {
        state.PauseTiming();
        QuickDownloadSheetModel* model = open(host, showing);
        if (!model) {
            state.SkipWithError("the sheet did not show");
            break;
        }
        state.ResumeTiming();
        model->selectTab(QStringLiteral("advanced"));
        QImage frame = host.view->grabWindow();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        close(model, showing);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AdvancedTabChosenAtOnce)->Unit(benchmark::kMillisecond);

void BM_AdvancedTabFirstFrame(benchmark::State& state) {
    Host host;
    std::optional<QCoro::Task<std::optional<DownloadConfig>>> showing;
    QuickDownloadSheetModel* model = open(host, showing);
    if (!model) {
        state.SkipWithError("the sheet did not show");
        return;
    }
    for (auto _ : state) {
        model->selectTab(QStringLiteral("advanced"));
        QImage frame = host.view->grabWindow();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        model->selectTab(QStringLiteral("basic"));
        host.view->grabWindow();
        state.ResumeTiming();
    }
    close(model, showing);
}
BENCHMARK(BM_AdvancedTabFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
