/*
 * Runs one data-driven test over a table of builds, each of which makes a part of the home screen,
 * or asks for its ports, with something it needs left null. The table pairs every build with the
 * text its refusal must contain, and the test runs the build, catches the exception and looks for
 * that text. Small inert implementations fill the neighbouring ports where a part takes several,
 * so the refusal can be pinned to the missing one. The table is the only state the rows share, and
 * each build makes its own objects and drops them before it returns.
 */
#include "../../download_list/snack_bar_feedback.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "core/config/brand_config.h"
#include "core/providers/provider_container.h"
#include "features/command_bar/command_bar_fixture.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/folder_probe.h"
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/download_runtime/domain/runtime/stored_download_rows.h"
#include "features/executions/domain/launch_at_login_notice.h"
#include "features/home/data/download_history_csv_export.h"
#include "features/home/presentation/download_history_csv_exporter.h"
#include "features/home/presentation/home_batch_actions.h"
#include "features/home/presentation/home_header_library_binding.h"
#include "features/home/presentation/home_history_drawer_actions.h"
#include "features/home/presentation/home_list_feed.h"
#include "features/home/presentation/home_mixed_batch_import.h"
#include "features/home/presentation/home_playlist_library.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/presentation/home_screen_stores.h"
#include "features/home/presentation/system_export_folders.h"
#include "features/home/presentation/user_playlists_source.h"
#include "features/library/wiring/library_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "support/fixed_snack_bar_host.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// The source itself counts as a port that is set even though the playlists it hands out are null,
// because the builds below only need a non-null pointer to it.
class UnsetPortsPlaylists final : public UserPlaylistsSource {
public:
    std::shared_ptr<UserPlaylists> userPlaylists() const override { return nullptr; }
};

class UnsetPortsDialogs final : public PlaylistLibraryDialogs {
public:
    // Both optional answers are nullopt and the confirmation is false, so nothing would be named,
    // added or deleted if a part did ask.
    QCoro::Task<std::optional<QString>> askName(View, QString, QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<bool> confirmDelete(View, QString) override { co_return false; }
    QCoro::Task<std::optional<qint64>> addDownloads(View, QString, QString, QSet<qint64>) override {
        co_return std::nullopt;
    }
    QCoro::Task<> showGroupDialog(View, PlaylistLibraryItem, QPointer<HomePlaylistLibrary>) override {
        co_return;
    }
};

class UnsetPortsRows final : public StoredDownloadRows {
public:
    QCoro::Task<std::optional<DownloadEntity>> wholeRow(qint64) override { co_return std::nullopt; }
};

class UnsetPortsDraft final : public BatchImportDraft {
public:
    void keep(const QString&) override {}
};

class UnsetPortsStore final : public MixedBatchStore {
public:
    // An empty result list is a valid answer to the type, so this stub never has to make up a
    // result for a plan.
    QCoro::Task<QList<SourceExecutionAcceptanceResult>>
    acceptDurableSourceBatch(BatchAcceptancePlan) override {
        co_return {};
    }
};

class UnsetPortsLaunchAtLogin final : public LaunchAtLoginNotice {
public:
    QCoro::Task<bool> enabled() override { co_return false; }
    void openStartupSettings() override {}
};

class UnsetPortsClipboard final : public ClipboardTextSource {
public:
    QCoro::Task<std::optional<QString>> readText() override { co_return std::nullopt; }
};

// One class implements all four preset interfaces, so a single object can stand in every field of
// PresetEditService::Ports.
class UnsetPortsPresetAnswers final : public PresetFolderChooser,
                                      public FolderWritableCheck,
                                      public ErrorToast,
                                      public FfmpegAvailability {
public:
    QCoro::Task<std::optional<QString>> chooseFolder(std::optional<QString>, QPointer<QObject>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<bool> canWrite(QString) override { co_return false; }
    void showError(const QString&) override {}
    // The answer has three states, and nullopt claims neither that ffmpeg is there nor that it is
    // missing.
    std::optional<bool> ffmpegAvailable() const override { return std::nullopt; }
};

// The preset edits with every port but the one `unset` names.
void editPresetsWithoutPort(const QString& unset) {
    ProviderContainer container;
    const auto answers = std::make_shared<UnsetPortsPresetAnswers>();
    // The same shared pointer converts to four different interface types here, so clearing one
    // field below leaves the other three pointing at the live object.
    PresetEditService::Ports ports{answers, answers, answers, answers};
    // The names are compared as text, and one that matches no branch would leave all four ports
    // set. The table must therefore spell them exactly as they stand here.
    if (unset == QLatin1String("PresetFolderChooser"))
        ports.folders = nullptr;
    if (unset == QLatin1String("FolderWritableCheck"))
        ports.writable = nullptr;
    if (unset == QLatin1String("ErrorToast"))
        ports.errors = nullptr;
    if (unset == QLatin1String("FfmpegAvailability"))
        ports.ffmpeg = nullptr;
    // Only the construction matters: a refusal leaves this function as an exception, and otherwise
    // the object is destroyed at the closing brace. The null second argument is the same for all
    // four names, so it cannot account for a refusal that names a port.
    PresetEditService edits(CurrentValue(container, activePresetProvider), nullptr, std::move(ports));
}

// A mixed batch import with every port but the one `unset` names.
void acceptMixedBatchWithoutPort(const QString& unset) {
    // Declared before deps, the owner is destroyed after it, so the address given to Lifetime
    // stays valid for as long as deps exists.
    QObject owner;
    HomeMixedBatchImport::Deps deps{.owner = Lifetime(&owner)};
    // This goes the other way round from editPresetsWithoutPort: the ports start empty and every
    // one except the named one is filled.
    if (unset != QLatin1String("draft"))
        deps.draft = std::make_shared<UnsetPortsDraft>();
    if (unset != QLatin1String("store"))
        deps.store = std::make_shared<UnsetPortsStore>();
    if (unset != QLatin1String("launchAtLogin"))
        deps.launchAtLogin = std::make_shared<UnsetPortsLaunchAtLogin>();
    // No import object is made. The static acceptancePorts has to refuse by itself, and its result
    // is dropped.
    HomeMixedBatchImport::acceptancePorts(deps);
}

// Builds one of the home screen's parts with one port left unset.
using UnsetPortBuild = std::function<void()>;

// Both the data function and the test body call this, and the function-local static gives them the
// same list, so an index taken in one finds the same build in the other.
const QList<std::pair<QString, UnsetPortBuild>>& unsetPortBuilds() {
    static const QList<std::pair<QString, UnsetPortBuild>> all{
        {QStringLiteral("HistoryDrawerHome"), [] { HomeHistoryDrawerActions actions(nullptr); }},
        {QStringLiteral("BatchBarQuestions"),
         [] { HomeBatchActions actions(HomeBatchActions::Deps{.feedback = feedbackOn()}); }},
        {QStringLiteral("PlaylistLibraryDialogs"),
         [] {
             HomePlaylistLibrary::Deps deps{.feedback = feedbackOn()};
             // Dialogs stay null here, and so does whatever the Clock build below leaves out. The
             // refusal must still name PlaylistLibraryDialogs.
             deps.playlists = std::make_shared<UnsetPortsPlaylists>();
             HomePlaylistLibrary library(std::move(deps));
         }},
        {QStringLiteral("Clock"),
         [] {
             HomePlaylistLibrary::Deps deps{.feedback = feedbackOn()};
             deps.playlists = std::make_shared<UnsetPortsPlaylists>();
             // With the dialogs filled in, the build gets past that refusal and has to name the
             // clock instead.
             deps.dialogs = std::make_shared<UnsetPortsDialogs>();
             HomePlaylistLibrary library(std::move(deps));
         }},
        {QStringLiteral("BatchImportDraft"), [] { acceptMixedBatchWithoutPort(QStringLiteral("draft")); }},
        {QStringLiteral("MixedBatchStore"), [] { acceptMixedBatchWithoutPort(QStringLiteral("store")); }},
        {QStringLiteral("LaunchAtLoginNotice"),
         [] { acceptMixedBatchWithoutPort(QStringLiteral("launchAtLogin")); }},
        {QStringLiteral("ExportFolders"),
         [] {
             // The fixture is declared first and so outlives both the borrowed notifier pointer
             // and the exporter built on it.
             NotifierFixture downloads;
             downloads.create();
             const auto notifier =
                 std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
             // The fifth argument, the folders, is null while the files are set. The
             // DownloadHistoryCsvFiles build swaps the two.
             DownloadHistoryCsvExporter exporter(notifier, std::make_shared<UnsetPortsRows>(), downloads.clock,
                                                 QStringLiteral("korvel"), nullptr,
                                                 std::make_shared<DurableDownloadHistoryCsvFiles>());
         }},
        {QStringLiteral("DownloadHistoryCsvFiles"),
         [] {
             NotifierFixture downloads;
             downloads.create();
             // The deleter does nothing because the fixture keeps ownership of the notifier. An
             // ordinary shared pointer would delete it a second time.
             const auto notifier =
                 std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
             DownloadHistoryCsvExporter exporter(notifier, std::make_shared<UnsetPortsRows>(), downloads.clock,
                                                 QStringLiteral("korvel"), std::make_shared<SystemExportFolders>(),
                                                 nullptr);
         }},
        {QStringLiteral("ProvisionalRowSource"), [] { HomeListFeed feed(HomeListFeed::Sources{}); }},
        {QStringLiteral("Stores"),
         [] {
             ProviderContainer container;
             HomeScreenState state(container, nullptr, nullptr, HomeScreenState::Services{});
         }},
        {QStringLiteral("HomeDialogs"),
         [] {
             HomeScreenPrompter prompter(std::make_shared<FixedSnackBarHost>(), std::make_shared<UnsetPortsClipboard>(),
                                         nullptr);
         }},
        {QStringLiteral("PresetFolderChooser"), [] { editPresetsWithoutPort(QStringLiteral("PresetFolderChooser")); }},
        {QStringLiteral("FolderWritableCheck"), [] { editPresetsWithoutPort(QStringLiteral("FolderWritableCheck")); }},
        {QStringLiteral("ErrorToast"), [] { editPresetsWithoutPort(QStringLiteral("ErrorToast")); }},
        {QStringLiteral("FfmpegAvailability"), [] { editPresetsWithoutPort(QStringLiteral("FfmpegAvailability")); }},
        {QStringLiteral("AppFilePicker"), [] { DialogPresetFolderChooser chooser(nullptr); }},
        {QStringLiteral("SnackBarHost"), [] { SnackBarErrorToast toast(nullptr); }},
        {QStringLiteral("HeaderLibraryPrompts"),
         [] {
             // bind takes a real row model by reference, so the fixture supplies the edits and
             // timers it needs. Only the last argument, the prompts, is null.
             CommandBarFixture fixture(PreferenceEntries{}, false);
             ProviderContainer container;
             AutomationRowModel row(fixture.edits, fixture.timers, folderExistsOnWorker, Brand::dunvale);
             HomeHeaderLibraryBinding::bind(DunvaleBrand(), CurrentValue(container, downloadCollectionDestinationProvider),
                                            LibraryDestinationSources::of(container), row, nullptr);
         }},
    };
    return all;
}

} // namespace

class HomeRequiredPortsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A part built without a port it needs refuses there, naming the port,
    // instead of doing nothing when the port is first asked.
    void aPortLeftUnsetFailsAtConstruction_data() {
        // The column carries an index and not the callable, so the test reads the port's name and
        // its build from the same table entry.
        QTest::addColumn<int>("build");
        for (int i = 0; i < unsetPortBuilds().size(); ++i)
            QTest::newRow(qPrintable(unsetPortBuilds().at(i).first)) << i;
    }
    void aPortLeftUnsetFailsAtConstruction() {
        QFETCH(int, build);
        const auto& [port, make] = unsetPortBuilds().at(build);
        // It stays empty when the build throws nothing. An empty text contains no port name, so a
        // part that accepts the null port fails the check below.
        QString refusal;
        // Only std::invalid_argument counts as a refusal. An exception of another type passes
        // through this handler and is not compared with the port's name.
        try {
            make();
        } catch (const std::invalid_argument& error) {
            refusal = QString::fromUtf8(error.what());
        }
        // The message only has to contain the name, which leaves its other wording free to change.
        // On failure the whole text is printed.
        QVERIFY2(refusal.contains(port), qPrintable(QStringLiteral("refusal: \"%1\"").arg(refusal)));
    }
};

KORVEL_TEST_CLASS(HomeRequiredPortsTest);
#include "tst_home_required_ports.moc"
