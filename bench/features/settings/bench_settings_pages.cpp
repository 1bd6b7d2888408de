// The settings screen's costs a person feels: a section's page from the
// click to its first frame, and one keystroke of the search (the index is
// rebuilt for every query).

#include "features/settings/presentation/settings_screen_controller.h"
#include "features/settings/presentation/settings_search_delegate.h"
#include "settings_screen_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Korvel_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;

namespace {

const QByteArray scene = R"(
import QtQuick
import Korvel.Settings
Item {
    required property SettingsScreenServices services
    SettingsScreen {
        anchors.fill: parent
        services: parent.services
    }
}
)";

// From another section to this one, up to the frame that shows it.
void BM_SectionFirstFrame(benchmark::State& state)
{
    test::EnglishTranslations english;
    test::SettingsScreenFixture f;
    auto view = test::makeView(scene, {{QStringLiteral("services"), QVariant::fromValue(f.services.get())}},
                               QSize(1280, 800));
    QQuickItem* screen = view ? test::findItem(view->contentItem(), QStringLiteral("settings_screen")) : nullptr;
    auto* controller = screen ? screen->property("controller").value<SettingsScreenController*>() : nullptr;
    if (!controller) {
        state.SkipWithError("the settings screen did not load");
        return;
    }
    const int section = int(state.range(0));
    const int other = section == 0 ? 1 : 0;
    state.SetLabel(toString(SettingsSection(section)).toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        controller->selectSection(other);
        view->grabWindow();
        state.ResumeTiming();
        controller->selectSection(section);
        QImage frame = view->grabWindow();
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_SectionFirstFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A typed letter: the index is dropped and built again from the
// translations, then searched.
void BM_SearchKeystroke(benchmark::State& state)
{
    test::EnglishTranslations english;
    SettingsSearchDelegate search([](const QString& key) { return AppLocalizations::tr(key); });
    const QString queries[] = {QStringLiteral("c"), QStringLiteral("cl")};
    int at = 0;
    for (auto _ : state) {
        search.invalidateCache();
        auto found = search.search(queries[at]);
        at = 1 - at;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
