/*
 * Tests the home and history screens by loading their real QML over a manager fixture of numbered
 * download rows, then reading items by object name, clicking them and comparing them with the C++
 * models. Other tests skip the view and drive the selection, filters or CSV export through the
 * models alone. Each test builds its own fixtures before its view, so the objects handed to QML as
 * bare pointers outlive it. The installed translations are what the tests share, set up once
 * before the first of them. Asynchronous work is awaited with retrying checks, or held back on
 * purpose by a match runner or row source that the test releases. Many tests also save a
 * screenshot, most of them named after the data row.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "../../downloads/domain/enum_compare.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/navigation/update_dialog_requests.h"
#include "core/network/backend_dtos.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/theme/theme.h"
#include "features/crash_signals/presentation/session_end_banner_model.h"
#include "features/download_model/domain/entities/listed_download.h"
#include "features/download_runtime/domain/runtime/download_history_export_service.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"
#include "features/download_runtime/data/download_store/queue_store_rows.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/home/domain/filter_drawer_rows.h"
#include "features/home/presentation/announcement_banner_model.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/data/download_history_csv_export.h"
#include "features/home/presentation/download_history_csv_exporter.h"
#include "features/home/presentation/home_filter_values.h"
#include "features/home/presentation/home_manager_model.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/home/presentation/update_banner_model.h"
#include "home_view_fixture.h"
#include "self_update_fixture.h"
#include "support/held_match_runner.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

// A statically linked QML plugin is only registered when something refers to it. Without these
// lines the engine would not find the modules the screens import.
Q_IMPORT_QML_PLUGIN(Korvel_HomePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_CrashSignalsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

// The banner fixture counts its times back from this fixed moment and starts its clock at it, so
// ages such as five minutes do not depend on when the test runs.
const Instant kNow = Instant(std::chrono::seconds(1'765'000'000));

// The three banners over real crash signals (a crash, three interrupted
// downloads and two crashes the offered update fixes) and real translations.
struct BannersFixture {
    // Members are destroyed in reverse order, so the three banner models at the end go before the
    // controller, the cells and the store they were built on. Keep the models last.
    MemoryStore prefs = makeMemoryStore();
    std::shared_ptr<CrashSignalsController> crashes;
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer =
        std::make_shared<StateCell<std::optional<UpdateCheckResponse>>>();
    std::shared_ptr<FakeSelfUpdate> updates = std::make_shared<FakeSelfUpdate>();
    std::shared_ptr<StateCell<QList<AnnouncementResponse>>> announcements =
        std::make_shared<StateCell<QList<AnnouncementResponse>>>();
    std::unique_ptr<UpdateBannerModel> update;
    std::unique_ptr<AnnouncementBannerModel> announcement;
    std::unique_ptr<SessionEndBannerModel> sessionEnd;

    // The order matters: the crash state is stored first, then the controller is built on that
    // store, and the banner models come after the controller two of them take.
    BannersFixture()
    {
        CrashSignalsState state;
        SessionEndCard card;
        // The card was shown 5 minutes ago for a crash 30 minutes ago, so it appears after the
        // crash it reports, as it would in use.
        card.shownAt = kNow - std::chrono::minutes(5);
        card.crashAt = kNow - std::chrono::minutes(30);
        // These ids need not be rows of the manager, because the resume action given to the model
        // below does nothing with them.
        card.interruptedIds = {4, 5, 6};
        state.card = card;
        // This gives two receipts, c2 in group g2 from 48 hours ago and c9 in group g9 from 216
        // hours ago, so neither ids nor groups collide.
        for (int day : {2, 9}) {
            CrashReceipt receipt;
            receipt.crashId = QStringLiteral("c%1").arg(day);
            receipt.groupId = QStringLiteral("g%1").arg(day);
            receipt.at = kNow - std::chrono::hours(24 * day);
            // The version matches runningVersion below and fixedIn matches the offer's
            // latestVersion. Change them together, or these crashes are no longer ones the offered
            // update fixes.
            receipt.version = QStringLiteral("2.4.0");
            receipt.state = QStringLiteral("fix_out");
            receipt.fixedIn = QStringLiteral("2.5.0");
            state.receipts << receipt;
        }
        // The write is awaited before the controller exists, so the controller finds the state
        // whenever it reads the store.
        waitTask(prefs.store->setString(QString::fromLatin1(CrashSignalsStore::key),
                                        QString::fromStdString(state.toJson().dump())));
        // The controller and both timer sources share this one clock, so times and timers cannot
        // drift apart, and time stands still unless the clock is moved.
        auto clock = std::make_shared<ManualClock>(kNow);
        CrashSignalsInputs inputs;
        inputs.store = std::make_shared<CrashSignalsStore>(prefs.store);
        inputs.policy = std::make_shared<FixedTelemetryConsent>(false, true);
        inputs.runningVersion = QStringLiteral("2.4.0");
        inputs.runningBuild = QStringLiteral("7");
        inputs.clock = clock;
        inputs.timers = std::make_shared<ManualTimerSource>(clock);
        crashes = std::make_shared<CrashSignalsController>(std::move(inputs));

        UpdateCheckResponse available;
        available.updateAvailable = true;
        available.latestVersion = QStringLiteral("2.5.0");
        // The offer points at the local machine, so even a download started by mistake would not
        // go out to a remote host.
        available.downloadUrl = QStringLiteral("https://127.0.0.1:9/korvel-2.5.0.AppImage");
        available.releaseNotes = QStringLiteral("Faster playlist downloads and a steadier player.");
        // The offer is set before the update banner is built, so the model starts with an update
        // to show and needs no change signal first.
        offer->set(available);
        UpdateBannerModel::Services services;
        services.offer = offer;
        services.updates = updates;
        services.events = std::make_shared<RecordedEvents>();
        services.desktop = std::make_shared<RecordedDesktop>();
        services.dialogRequests = std::make_shared<UpdateDialogRequests>();
        services.timers = std::make_shared<ManualTimerSource>(clock);
        services.crashSignals = crashes;
        services.runningVersion = QStringLiteral("2.4.0");
        update = std::make_unique<UpdateBannerModel>(std::move(services));

        // The message contains a link on purpose: bannerScreenshots expects the open-link button
        // both on the banner and in its dialog.
        announcements->set({{QStringLiteral("a1"), QStringLiteral("Service notice"),
                             QStringLiteral("Downloads from one site fail tonight; details at https://korvel.app/status."),
                             QStringLiteral("critical"), {}, {}}});
        announcement = std::make_unique<AnnouncementBannerModel>(
            announcements, std::make_shared<StateCell<QSet<QString>>>(), prefs.store);
        SessionEndBannerModel::Actions actions;
        // Only resume is supplied, as an action that does nothing. The other actions keep their
        // default values.
        actions.resume = [](const QList<qint64>&) {};
        sessionEnd = std::make_unique<SessionEndBannerModel>(
            crashes, [](const CrashSubmission& s) { return s.toJson(); }, std::move(actions));
    }
};

// The update dialog holds a fix block of its own while closed.
bool anyVisible(QQuickItem* root, const QString& name)
{
    // isVisible is the effective state, so an item inside a hidden parent counts as hidden. A name
    // that matches no item gives false as well.
    const auto items = root->findChildren<QQuickItem*>(name);
    return std::any_of(items.begin(), items.end(), [](QQuickItem* item) { return item->isVisible(); });
}

// Folders an export goes to, fixed by the test; a written file is not revealed.
class FixedExportFolders final : public ExportFolders {
public:
    // The Downloads folder is optional, as in the interface, while the documents and home folders
    // must always be given.
    FixedExportFolders(std::optional<QString> downloads, QString documents, QString home)
        : m_downloads(std::move(downloads))
        , m_documents(std::move(documents))
        , m_home(std::move(home))
    {
    }
    // One folder for all three.
    explicit FixedExportFolders(const QString& folder)
        : FixedExportFolders(folder, folder, folder)
    {
    }
    std::optional<QString> downloads() const override { return m_downloads; }
    QString documents() const override { return m_documents; }
    QString home() const override { return m_home; }
    // It finishes at once, so an export is not held up and no file manager opens during a test
    // run.
    QCoro::Task<> reveal(QString) override { co_return; }

private:
    std::optional<QString> m_downloads;
    QString m_documents;
    QString m_home;
};

} // namespace

// Whole rows that are read only once the test lets them go.
class HeldStoredRows final : public StoredDownloadRows {
public:
    // Changing this object's name is the release signal. Qt emits objectNameChanged only when the
    // name really changes, so the test must set a new, non-empty one.
    QObject gate;
    int reads = 0;
    QCoro::Task<std::optional<DownloadEntity>> wholeRow(qint64) override {
        // The read is counted before the wait, so a test can see that the export has arrived here
        // while it is still held.
        ++reads;
        co_await qCoro(&gate, &QObject::objectNameChanged);
        // Once released it reports no row, so whoever asked goes on without a whole one.
        co_return std::nullopt;
    }
};

// Qt Test runs initTestCase before the first test and cleanupTestCase after the last, wherever
// they stand among the slots.
class HomeScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MemoryStore> m_translationPrefs;
private Q_SLOTS:
    // The rows cover an empty list, a short one and a long one.
    void managerScreenshots_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("0 rows") << 0;
        QTest::newRow("3 rows") << 3;
        QTest::newRow("200 rows") << 200;
    }
    void managerScreenshots()
    {
        QFETCH(int, count);
        ManagerFixture f(count);
        // The QVariant carries a bare pointer. The fixture is declared first and the view second,
        // so the view is gone before the manager is.
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}});
        // The root object is null when the QML fails to load, so a broken screen stops the test
        // here and not at a later dereference.
        QVERIFY(view->rootObject());
        QCOMPARE(f.manager->shownCount(), count);
        shootHomeView(*view, QStringLiteral("manager_%1_rows").arg(count));
    }

    // Below 620 high the column keeps 620 and scrolls; from 620 it fills the
    // window. Wider than 1440 the column stays 1440 wide at the start side.
    void shortWindowScrollsAFixedColumn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("rightPadding");
        // The first two sizes sit on either side of the limit: at 619 the column is one pixel too
        // tall for the window, at 620 it fits exactly.
        QTest::newRow("619 high") << QSize(1200, 619) << true << 32;
        QTest::newRow("620 high") << QSize(1200, 620) << false << 32;
        QTest::newRow("1440 wide") << QSize(1440, 700) << false << 32;
        // The window is 1600 - 1440 = 160 wider than the column may grow. That excess joins the
        // usual 32 at the right, which gives 192.
        QTest::newRow("1600 wide") << QSize(1600, 700) << false << 32 + 160;
    }
    void shortWindowScrollsAFixedColumn()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        QFETCH(int, rightPadding);
        ManagerFixture f(200);
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}},
                               size);
        // The window must be shown and laid out before any geometry is read, or the sizes below
        // could come from an earlier layout.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* column = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("home_scroll_column"));
        QVERIFY(column);
        QCOMPARE(column->property("interactive").toBool(), scrolls);
        // At 619 high the content keeps its 620. From 620 on it takes the window's own height, so
        // there is nothing left to scroll.
        QCOMPARE(column->property("contentHeight").toReal(), scrolls ? 620.0 : qreal(size.height()));
        auto* manager = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("download_manager"));
        QVERIFY(manager);
        // The manager's right edge is mapped to the root's coordinates, since its own x counts
        // only from its parent. The result is rounded because item positions can be fractional.
        const QPointF end = manager->mapToItem(view->rootObject(), QPointF(manager->width(), 0));
        QCOMPARE(qRound(size.width() - end.x()), rightPadding);
        if (scrolls) {
            shootHomeView(*view, QStringLiteral("home_619_high"));
            // The manager's last pixels are reachable by scrolling.
            column->setProperty("contentY", 620 - size.height());
            // The offset just set is 620 - 619 = 1, the whole scroll range, so the view must now
            // report that it stands at its end.
            QTRY_COMPARE(column->property("atYEnd").toBool(), true);
        }
    }

    // The Dunvale toolbar: search, filter, sort, view mode, the history
    // overflow menu and the select toggle; the classic row's pause, resume and
    // batch menu give way. The overflow retries only the loaded failures.
    // A search key's rows come once its match has run: the batch bar's
    // lists follow them, even where the key leaves as many rows as before.
    void theSelectionFollowsAKeysRowsOnceItsMatchEnds()
    {
        // The runner holds each match until finishOldest lets it go, so the test decides when a
        // key's rows arrive.
        auto runner = std::make_shared<HeldMatchRunner>();
        ManagerFixture f(10, Brand::korvel, runner);
        // Of ten rows, "number 2" lists only row 2 and "number 3" only row 3. The list is one row
        // long both times, so a model that watched the row count alone would keep the old
        // selection.
        f.selection->set({2, 3});
        f.filter->updateSearchQuery(QStringLiteral("number 2"));
        runner->finishOldest();
        QTRY_COMPARE(f.manager->batchLists().selection, QList<qint64>{2});
        f.filter->updateSearchQuery(QStringLiteral("number 3"));
        runner->finishOldest();
        QTRY_COMPARE(f.manager->batchLists().selection, QList<qint64>{3});
    }

    // Keys, row changes and selection changes in turn, each key's rows coming
    // once its match ends: after each, the batch bar's lists and the
    // overflow's retry count are those worked out afresh from the listed rows.
    void theSelectionsListsAreThoseOfAFreshDerivation_data()
    {
        QTest::addColumn<QList<qint64>>("selected");
        // "?text" types a search, "3=failed" changes a row's status, "+3"
        // toggles its selection.
        QTest::addColumn<QStringList>("steps");
        // With nothing selected at first, the retry count still has to follow the listed rows, and
        // 7 is then selected before a search leaves it as the only row.
        QTest::newRow("nothing selected") << QList<qint64>{} << QStringList{"?number 1", "1=failed", "?", "+7", "?number 7"};
        // Each of the two searches lists one row. Row 3 then fails while it is listed, and the
        // empty search brings all ten back.
        QTest::newRow("a key keeps as many rows")
            << QList<qint64>{2, 3} << QStringList{"?number 2", "?number 3", "3=failed", "?"};
        // "number 1" lists rows 1 and 10. Row 10 fails while shown, 5 is toggled while the search
        // hides it, and 5 is cancelled after the full list has returned.
        QTest::newRow("rows change under the selection")
            << QList<qint64>{1, 5, 10} << QStringList{"1=paused", "?number 1", "10=failed", "+5", "+1", "?", "5=cancelled"};
        // 99 is the id of no row among the ten, so it has to stay out of every list. "clip"
        // matches all the titles, while "number 9" and "number 4" leave one row each.
        QTest::newRow("selected ids the list leaves")
            << QList<qint64>{4, 9, 99} << QStringList{"?number 9", "9=cancelled", "?clip", "+4", "?number 4", "4=failed"};
    }

    void theSelectionsListsAreThoseOfAFreshDerivation()
    {
        QFETCH(QList<qint64>, selected);
        QFETCH(QStringList, steps);
        // A status missing from this table would turn into the enum's default value without a
        // word, so the steps may use only these three names.
        const QHash<QString, DownloadStatus> statuses{{"failed", DownloadStatus::failed},
                                                      {"paused", DownloadStatus::paused},
                                                      {"cancelled", DownloadStatus::cancelled}};
        auto runner = std::make_shared<HeldMatchRunner>();
        ManagerFixture f(10, Brand::korvel, runner);
        // A new list's rows come once its match ends, as a key's do; a
        // match made stale hands over to the latest one.
        const auto finishHeld = [&] {
            // The queue is looked at again after each pass because finishing a stale match can
            // start the latest one, which is then held in its turn.
            while (!runner->held.empty()) {
                runner->finishOldest();
                // The finished match is delivered through the event loop. Without this pass its
                // follow-up might not be queued yet when the loop looks again.
                QCoreApplication::processEvents();
            }
        };
        // The fixture's first list waits on a held match too. It is let through here so that the
        // steps start from ten listed rows.
        finishHeld();
        f.selection->set(selected);
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1Char('?'))) {
                // The spy is attached before the query changes, so rows that come at once are not
                // missed.
                QSignalSpy shown(f.filtered.get(), &FilteredDownloads::rowsFiltered);
                f.filter->updateSearchQuery(step.mid(1));
                finishHeld();
                QTRY_VERIFY(!shown.isEmpty());
            } else if (step.startsWith(QLatin1Char('+'))) {
                // Nothing waits after a toggle: the comparisons follow directly, so the manager
                // has to bring its lists up to date within this call.
                f.manager->toggleSelected(step.mid(1).toLongLong());
            } else {
                // "3=failed" splits into the id 3 and the status name "failed".
                const QStringList change = step.split(QLatin1Char('='));
                f.downloads.store->setStatus(change[0].toLongLong(), statuses.value(change[1]));
                // The store's change has to reach the notifier first, because the new list it
                // brings is what starts the match released on the next line.
                f.downloads.settle();
                finishHeld();
            }
            const DownloadsState& state = f.notifier->state();
            const DownloadRecords listed = f.filtered->model()->rows();
            // The fresh lists come from all downloads, the selection cut down to the listed rows,
            // and the ids whose files are missing. The check is that the manager's kept lists
            // equal this derivation after every step, not that the derivation itself is right.
            const BatchSelectionLists fresh =
                batchSelectionListsOf(state.downloads, listedSelection(f.selection->state(), listed), state.fileMissingIds);
            const BatchSelectionLists& kept = f.manager->batchLists();
            QCOMPARE(kept.selection, fresh.selection);
            QCOMPARE(kept.pause, fresh.pause);
            QCOMPARE(kept.resume, fresh.resume);
            QCOMPARE(kept.retry, fresh.retry);
            QCOMPARE(kept.file, fresh.file);
            QCOMPARE(kept.remove, fresh.remove);
            QCOMPARE(f.manager->selectionCount(), int(fresh.selection.size()));
            // The overflow's count covers all listed rows, selected or not, unlike the batch lists
            // compared above.
            const auto retryable = std::count_if(listed.begin(), listed.end(),
                                                 [](const DownloadEntity& row) { return row.canRetry(); });
            // A menu without a retry entry counts as offering zero, so the entry may be absent
            // when no listed row can be retried.
            int offered = 0;
            for (const HomeMenuEntry& entry : f.manager->historyOverflowEntries())
                if (entry.action == QLatin1String("retryFailed"))
                    offered = entry.count;
            QCOMPARE(offered, int(retryable));
        }
    }

    void dunvaleToolbarRowAndOverflow()
    {
        ManagerFixture f(10, Brand::dunvale);
        // The overflow works on the history's loaded entries, so the load is started here and
        // awaited on the next line before any entry is read.
        f.history->updateQuery(DownloadHistoryQuery{}, false);
        QTRY_COMPARE(f.history->state().entries.size(), 10);
        QVERIFY(f.manager->dunvaleRow());
        // A fixture built without a brand must not get this row, which shows that the brand
        // switches it on.
        QVERIFY(!ManagerFixture(3).manager->dunvaleRow());

        QStringList actions;
        for (const HomeMenuEntry& entry : f.manager->historyOverflowEntries())
            actions << entry.action;
        // Rows 2 and 7 are the failed ones; nothing is missing on disk.
        QCOMPARE(actions, (QStringList{QStringLiteral("refresh"), QStringLiteral("retryFailed")}));
        // Reading index 1 is in range because the comparison above has already left the test
        // unless there are exactly two entries.
        QCOMPARE(f.manager->historyOverflowEntries().at(1).count, 2);
        QSignalSpy requested(f.manager.get(), &HomeManagerModel::batchActionRequested);
        // The model retries nothing itself. It turns the menu's "retryFailed" into the batch
        // action "retry" and emits it with the ids of the failed rows, here 2 and 7.
        f.manager->runHistoryOverflow(QStringLiteral("retryFailed"));
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().at(0).toString(), QStringLiteral("retry"));
        QCOMPARE(requested.first().at(1).value<QList<qint64>>(), (QList<qint64>{2, 7}));

        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}});
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // An item that does not exist counts as not shown, so the negative checks below hold
        // whether the control is hidden or never created.
        const auto shown = [&](const char* name) {
            auto* item = view->rootObject()->findChild<QQuickItem*>(QLatin1String(name));
            return item && item->isVisible();
        };
        QVERIFY(shown("download_history_overflow"));
        QVERIFY(shown("downloads-view-mode"));
        QVERIFY(shown("download-list-check-all"));
        QVERIFY(!shown("batch_actions"));
        QVERIFY(!shown("pause_all"));
        // Each view mode's button draws its own glyph.
        auto* viewMode = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("downloads-view-mode"));
        auto* manager = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("download_manager"));
        // A set keeps equal glyphs only once, so three entries at the end mean that no two view
        // modes share one.
        QSet<QString> glyphs;
        for (const char* mode : {"list", "grid", "compact"}) {
            manager->setProperty("viewMode", QString::fromLatin1(mode));
            // The glyph is the text of the button's content item, so the button must keep a text
            // item there for this to read.
            const QString glyph = viewMode->property("contentItem").value<QQuickItem*>()->property("text").toString();
            QVERIFY2(!glyph.isEmpty(), mode);
            glyphs.insert(glyph);
        }
        QCOMPARE(glyphs.size(), 3);
        shootHomeView(*view, QStringLiteral("dunvale_toolbar"));
    }

    // The texts compared in the tests come from the real translation files in the source tree, so
    // KORVEL_SOURCE_DIR has to be set for the run.
    void initTestCase()
    {
        // The store is kept in a member because the installed service, which was given it, stays
        // in use for the whole run.
        m_translationPrefs = std::make_unique<MemoryStore>(makeMemoryStore());
        const QString assets = qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/assets/translations");
        auto translations =
            std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets), m_translationPrefs->store);
        // Loading is awaited before the service is installed, so even the first test sees the
        // English texts and not bare keys.
        waitTask(translations->initialise(QStringLiteral("en_US")));
        AppLocalizations::install(translations);
    }
    // The service is taken out while m_translationPrefs still exists, since that member lives
    // until the test object is destroyed.
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    // The banners in their order between the header and the manager, in each
    // step of the update, compact and wide, light and dark.
    void bannerScreenshots_data()
    {
        // The banner turns compact below 900, and the two widths lie clearly on either side: 860
        // is compact and 1280 is not.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("compact-light") << 860 << false;
        QTest::newRow("compact-dark") << 860 << true;
        QTest::newRow("wide-light") << 1280 << false;
        QTest::newRow("wide-dark") << 1280 << true;
    }
    void bannerScreenshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        // The data row's name goes into each screenshot's file name, so the four rows do not
        // overwrite one another's pictures.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ManagerFixture f(3);
        BannersFixture banners;
        const QUrl logo = QUrl::fromLocalFile(qEnvironmentVariable("KORVEL_SOURCE_DIR")
                                              + QStringLiteral("/assets/brands/korvel/logo.png"));
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"),
                               {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())},
                                {QStringLiteral("updateBanner"), QVariant::fromValue(banners.update.get())},
                                {QStringLiteral("announcements"), QVariant::fromValue(banners.announcement.get())},
                                {QStringLiteral("sessionEnd"), QVariant::fromValue(banners.sessionEnd.get())},
                                {QStringLiteral("brandLogoSource"), logo}},
                               QSize(width, 900));
        QVERIFY(view->rootObject());
        setHomeViewDark(*view, dark);
        QQuickItem* root = view->rootObject();
        auto* update = root->findChild<QQuickItem*>(QStringLiteral("update_banner"));
        auto* announcement = root->findChild<QQuickItem*>(QStringLiteral("announcement_banner"));
        auto* sessionEnd = root->findChild<QQuickItem*>(QStringLiteral("session-end-card"));
        // All three pointers are checked here once, because everything below dereferences them.
        QVERIFY(update && announcement && sessionEnd);
        QTRY_VERIFY(update->isVisible() && announcement->isVisible() && sessionEnd->isVisible());
        // Header, update, announcement, session end, manager: top to bottom.
        const auto top = [root](QQuickItem* item) { return item->mapToItem(root, QPointF()).y(); };
        QTRY_VERIFY(top(update) < top(announcement) && top(announcement) < top(sessionEnd));
        QCOMPARE(update->property("compact").toBool(), width < 900);
        QVERIFY(root->findChild<QQuickItem*>(QStringLiteral("update-banner-korvel-icon"))->isVisible());
        QTRY_VERIFY(anyVisible(root, QStringLiteral("update-fix-block")));
        QVERIFY(root->findChild<QQuickItem*>(QStringLiteral("announcement-banner-open-link"))->isVisible());
        shootHomeView(*view, QStringLiteral("banners_waiting_") + tag);

        // The numbers agree with each other: 52,428,800 of 124,000,000 bytes is about 0.42, so a
        // text made from the bytes fits the bar.
        UpdateState downloading;
        downloading.status = UpdateStatus::downloading;
        downloading.progress = 0.42;
        downloading.receivedBytes = 52'428'800;
        downloading.totalBytes = 124'000'000;
        banners.updates->set(downloading);
        // The item is looked up once and the retry only waits for it to become visible, so it must
        // already exist when the download state arrives.
        auto* progress = root->findChild<QQuickItem*>(QStringLiteral("update-banner-progress"));
        QTRY_VERIFY(progress && progress->isVisible());
        QVERIFY(!anyVisible(root, QStringLiteral("update-fix-block")));
        shootHomeView(*view, QStringLiteral("banners_downloading_") + tag);

        // A new state object is used, so the progress and byte counts of the download above do not
        // linger in the failed state.
        UpdateState failed;
        failed.status = UpdateStatus::failed;
        failed.failureKind = UpdateFailureKind::integrity;
        banners.updates->set(failed);
        QTRY_VERIFY(!progress->isVisible());
        shootHomeView(*view, QStringLiteral("banners_failed_") + tag);

        // A click on the announcement shows its whole text with the link.
        const QPointF inside = announcement->mapToScene(QPointF(announcement->width() / 2, announcement->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, inside.toPoint());
        // A Qt Quick popup is a QObject and not an item. It is therefore looked up as one, and its
        // height is read as a property.
        auto* details = root->findChild<QObject*>(QStringLiteral("announcement-dialog"));
        QVERIFY(details);
        // A popup's opened property turns true only after its opening transition has ended, so the
        // size and the picture below are not taken halfway.
        QTRY_VERIFY(details->property("opened").toBool());
        // A dialog whose content was not laid out would collapse to little more than its frame.
        // More than 100 means that the text has its room.
        QVERIFY(details->property("height").toDouble() > 100);
        QVERIFY(anyVisible(root, QStringLiteral("announcement-dialog-open-link")));
        shootHomeView(*view, QStringLiteral("announcement_dialog_") + tag);
        QMetaObject::invokeMethod(details, "close");
        // The popup stays visible while it fades out, so this waits for the end of closing before
        // the banner below is dismissed.
        QTRY_VERIFY(!details->property("visible").toBool());

        // Dismissing the only announcement hides its banner.
        banners.announcement->dismiss();
        QTRY_VERIFY(!announcement->isVisible());
    }

    void filterDrawerAndSearch()
    {
        ManagerFixture f(40);
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}});
        view->rootObject()->setProperty("filterDrawerOpen", true);
        f.filter->toggleStatusFilter(int(DownloadStatus::failed));
        // Every fifth row from 2 on is a failed one: 2, 7, 12 and so on to 37, which makes 8 of
        // 40.
        QCOMPARE(f.manager->shownCount(), 8);
        // Statuses add up, so two are active when the row's "All" is clicked. Clearing only one of
        // them would be caught.
        f.filter->toggleStatusFilter(int(DownloadStatus::paused));
        f.filter->setWatchFilter(int(WatchFilter::unwatched));
        f.filter->setDateRange(int(DownloadDateRange::last90Days));
        shootHomeView(*view, QStringLiteral("manager_filter_drawer"));
        // Chips are named after their translation key and not their text, so the lookup does not
        // depend on the shown language.
        const auto chip = [&](const QString& labelKey) {
            return findItem(view->rootObject(), QStringLiteral("filter_chip_") + labelKey);
        };
        // The date picked from the menu has a chip of its own.
        QVERIFY(chip(QStringLiteral("activityCenter.dateLast90Days")));
        // The status row's "All" takes every status off and leaves the watch filter.
        QQuickItem* all = chip(QStringLiteral("navigation.all"));
        QVERIFY(all);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, all->mapToScene(all->boundingRect().center()).toPoint());
        QVERIFY(f.filter->state().statusFilters.isEmpty());
        KORVEL_COMPARE_ENUM(f.filter->state().watchFilter, WatchFilter::unwatched);
        // A focused chip takes Space and Enter.
        QQuickItem* failed = chip(QStringLiteral("downloadStatus.failed"));
        QVERIFY(failed);
        // The focus is given with the Tab reason, so the chip is in the state a keyboard user
        // would have it in.
        failed->forceActiveFocus(Qt::TabFocusReason);
        // Both keys act as toggles: Space puts the failed status on and Return takes the same one
        // off again.
        QTest::keyClick(view.get(), Qt::Key_Space);
        QCOMPARE(f.filter->state().statusFilters, QSet<DownloadStatus>{DownloadStatus::failed});
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(f.filter->state().statusFilters.isEmpty());
        // The date and watch filters set above are still active here. Left in place they could
        // narrow the count of 11 expected below.
        f.manager->clearAllFilters();
        // The titles are not written in capitals, so the match also shows that case is ignored.
        f.manager->setSearchQuery(QStringLiteral("CLIP NUMBER 1"));
        QCOMPARE(f.manager->shownCount(), 11); // 1 and 10..19
        // The text typed is a percent sign, an underscore and a backslash. Read as SQL wildcards
        // they could match rows, but as plain text they occur in no title.
        f.manager->setSearchQuery(QStringLiteral("%_\\"));
        QCOMPARE(f.manager->shownCount(), 0);
        shootHomeView(*view, QStringLiteral("manager_no_results"));
    }

    // The labelled toggle counts the active filters in a corner badge while
    // the drawer is closed, its label unchanged; the icon form of Murello
    // and Dunvale shows no count and is highlighted instead.
    void filterToggleFollowsTheBrand_data()
    {
        // The second column says which form of the toggle a brand shows, and the checks for badge,
        // label and highlight all branch on it.
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<bool>("iconOnly");
        QTest::newRow("korvel") << Brand::korvel << false;
        QTest::newRow("ostrane") << Brand::ostrane << false;
        QTest::newRow("murello") << Brand::murello << true;
        QTest::newRow("dunvale") << Brand::dunvale << true;
    }
    void filterToggleFollowsTheBrand()
    {
        QFETCH(Brand, brand);
        QFETCH(bool, iconOnly);
        ManagerFixture f(12, brand);
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}});
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem* root = view->rootObject();
        QQuickItem* chip = findItem(root, QStringLiteral("filter_toggle_chip"));
        QQuickItem* icon = findItem(root, QStringLiteral("filter_toggle_icon"));
        QQuickItem* badge = findItem(root, QStringLiteral("filter_toggle_badge"));
        // Each brand's toolbar has to contain both forms and the badge. The brands differ only in
        // which of them is visible.
        QVERIFY(chip && icon && badge);
        QQuickItem* button = iconOnly ? icon : chip;
        QCOMPARE(chip->isVisible(), !iconOnly);
        QCOMPARE(icon->isVisible(), iconOnly);
        QVERIFY(!badge->isVisible());
        QVERIFY(!button->property("selected").toBool());
        // A watch filter alone counts for nothing.
        f.filter->setWatchFilter(int(WatchFilter::unwatched));
        QVERIFY(!badge->isVisible());

        // Two statuses and a date range are set so that the badge has something to count, which
        // the watch filter alone did not give it.
        f.filter->toggleStatusFilter(int(DownloadStatus::failed));
        f.filter->toggleStatusFilter(int(DownloadStatus::paused));
        f.filter->setDateRange(int(DownloadDateRange::today));
        QCOMPARE(badge->isVisible(), !iconOnly);
        // The first child of the badge has to be its label, or this reads the wrong item. The text
        // is checked for every brand, even where the badge is hidden.
        QCOMPARE(badge->childItems().constFirst()->property("text").toString(),
                 QString::number(f.manager->activeFilterCount()));
        QCOMPARE(chip->property("text").toString(), AppLocalizations::tr(QStringLiteral("downloadFilter.title")));
        if (iconOnly)
            QVERIFY(icon->property("selected").toBool());
        else
            QCOMPARE(chip->property("variant").toString(), QStringLiteral("filled"));
        // The picture is cropped to the button plus 160 pixels on each side and 16 above and
        // below, which takes in its neighbours in the toolbar.
        const auto shootToolbar = [&](const QString& name) {
            const QRectF around = button->mapRectToScene(button->boundingRect()).adjusted(-160, -16, 160, 16);
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
            view->grabWindow().copy(around.toRect()).save(homeShotFolder() + QLatin1Char('/') + name +
                                                          QStringLiteral(".png"));
        };
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        shootToolbar(QStringLiteral("filter_toggle_") + tag);

        // Opening the drawer takes the badge away; closing brings it back.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          button->mapToScene(button->boundingRect().center()).toPoint());
        QQuickItem* drawer = findItem(root, QStringLiteral("filter_drawer"));
        QVERIFY(drawer);
        QTRY_VERIFY(drawer->isVisible());
        QVERIFY(!badge->isVisible());
        shootToolbar(QStringLiteral("filter_toggle_open_") + tag);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          button->mapToScene(button->boundingRect().center()).toPoint());
        QTRY_VERIFY(!drawer->isVisible());
        // The filters were not touched while the drawer was open, so the badge returns for the
        // labelled brands and stays hidden for the other two.
        QCOMPARE(badge->isVisible(), !iconOnly);
    }

    // A value picked from a row's "More" menu gets a chip in the row: a
    // platform takes the third platform's place, which moves into the menu;
    // a date range follows the four dates as a fifth chip.
    void aMoreMenuPickTakesAChipsPlace_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("menu");
        // Youtube has 5 rows and tiktok 4, and both keep their chips. Reddit with 1 takes the
        // place of vimeo with 3, so the menu then holds vimeo and twitter, still ordered by count.
        QTest::newRow("platform") << int(FilterDrawerRowKind::platform) << QStringLiteral("platforms.reddit")
                                  << QStringList{QStringLiteral("downloads.allPlatforms"), QStringLiteral("platforms.youtube"),
                                                 QStringLiteral("platforms.tiktok"), QStringLiteral("platforms.reddit")}
                                  << QStringList{QStringLiteral("platforms.vimeo"), QStringLiteral("platforms.twitter")};
        // Here a chip is added and none gives way. The picked range also stays in the menu, so the
        // twelve months appear in both expected lists.
        QTest::newRow("date") << int(FilterDrawerRowKind::date) << QStringLiteral("activityCenter.dateLast12Months")
                              << QStringList{QStringLiteral("activityCenter.dateAllTime"),
                                             QStringLiteral("activityCenter.dateToday"),
                                             QStringLiteral("activityCenter.dateLast7Days"),
                                             QStringLiteral("activityCenter.dateLast30Days"),
                                             QStringLiteral("activityCenter.dateLast12Months")}
                              << QStringList{QStringLiteral("activityCenter.yesterday"),
                                             QStringLiteral("activityCenter.dateLast90Days"),
                                             QStringLiteral("activityCenter.dateLast6Months"),
                                             QStringLiteral("activityCenter.dateLast12Months")};
    }
    void aMoreMenuPickTakesAChipsPlace()
    {
        QFETCH(int, row);
        QFETCH(QString, picked);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, menu);
        // Five sites, 5 to 1 downloads: three have chips, two are in the menu.
        QList<DownloadEntity> rows = homeFixtureRows(15);
        const QStringList sites{"youtube", "tiktok", "vimeo", "twitter", "reddit"};
        // Each site gets one row fewer than the one before: indexes 0 to 4 are youtube, 5 to 8
        // tiktok, 9 to 11 vimeo, 12 and 13 twitter, and 14 reddit. That uses up exactly 15 rows,
        // so another row count needs another loop.
        for (int i = 0, site = 0, left = 5; i < rows.size(); ++i, --left) {
            if (left == 0)
                left = 5 - ++site;
            rows[i].platform = sites[site];
        }
        ManagerFixture f(rows);
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}});
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->rootObject()->setProperty("filterDrawerOpen", true);
        // A grab lays out what changed before the press lands where the person sees the item.
        const auto click = [&](QQuickItem* item) {
            view->grabWindow();
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
        };
        // The row is looked up anew on every call, so the result stays right even if a pick
        // rebuilds its items.
        const auto rowItem = [&] { return findItem(view->rootObject(), QStringLiteral("filter_row_%1").arg(row)); };
        // The labels of the row's chips from left to right, or of the open menu's items from top to bottom.
        const auto shown = [&](QQuickItem* within, const QString& prefix, bool across) {
            QList<QQuickItem*> items;
            // The search goes down the tree of visual children by calling itself, which is why it
            // needs a named std::function and not a plain lambda.
            const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
                if (item->objectName().startsWith(prefix) && item->isVisible())
                    items << item;
                for (QQuickItem* child : item->childItems())
                    collect(child);
            };
            collect(within);
            // Child order need not be screen order, so the items are sorted by where they stand in
            // the scene, by x for chips and by y for menu items.
            std::sort(items.begin(), items.end(), [&](QQuickItem* a, QQuickItem* b) {
                const QPointF pa = a->mapToScene({}), pb = b->mapToScene({});
                return across ? pa.x() < pb.x() : pa.y() < pb.y();
            });
            QStringList labels;
            for (QQuickItem* item : items)
                labels << item->objectName().mid(prefix.size());
            return labels;
        };
        // Opens the row's menu and waits for its item `labelKey`.
        const auto openMenu = [&](const QString& labelKey) {
            QQuickItem* more = findItem(rowItem(), QStringLiteral("filter_more"));
            QVERIFY(more && more->isVisible());
            click(more);
            // The menu's item is looked up again on each retry because it may not exist until the
            // menu is open. The search covers the whole view, since a popup is not placed inside
            // the row.
            const auto item = [&] {
                return qobject_cast<QQuickItem*>(findAnywhere(*view, QStringLiteral("filter_more_item_") + labelKey));
            };
            QTRY_VERIFY(item() && item()->isVisible());
        };
        QTRY_VERIFY(rowItem() && rowItem()->isVisible());
        // The picked value must have no chip at first, or its presence after the pick would prove
        // nothing.
        QVERIFY(!shown(rowItem(), QStringLiteral("filter_chip_"), true).contains(picked));

        openMenu(picked);
        // A failed QVERIFY inside the lambda returns only from the lambda, so the test has to stop
        // here itself.
        if (QTest::currentTestFailed())
            return;
        shootHomeView(*view, QStringLiteral("filter_more_menu_") + QString::fromLatin1(QTest::currentDataTag()));
        click(qobject_cast<QQuickItem*>(findAnywhere(*view, QStringLiteral("filter_more_item_") + picked)));
        QTRY_COMPARE(shown(rowItem(), QStringLiteral("filter_chip_"), true), chips);
        QQuickItem* pickedChip = findItem(rowItem(), QStringLiteral("filter_chip_") + picked);
        // A chip that is merely shown would not be enough. Its entry must also be marked as
        // selected, which means that the pick became the filter.
        QVERIFY(pickedChip->property("entry").value<HomeFilterChip>().selected);
        shootHomeView(*view, QStringLiteral("filter_more_picked_") + QString::fromLatin1(QTest::currentDataTag()));

        // Opened again, the menu holds what has no chip now.
        openMenu(menu.constFirst());
        if (QTest::currentTestFailed())
            return;
        // The search starts at the window's content item, because the open menu does not lie under
        // the row. Its entries run downwards, hence the sort by y.
        QCOMPARE(shown(view->contentItem(), QStringLiteral("filter_more_item_"), false), menu);
    }

    // The Dunvale header's clear leaves the search and the watch filter;
    // opening the drawer, not closing it, resets the watch filter.
    void dunvaleDrawerHeaderAndToggle()
    {
        ManagerFixture f(10, Brand::dunvale);
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}});
        // Everything the header's clear must reset is set first, together with the search and the
        // watch filter it must leave alone.
        f.filter->selectTab(int(FilterTab::video));
        f.filter->selectPlatform(QStringLiteral("youtube"));
        f.filter->toggleStatusFilter(int(DownloadStatus::failed));
        f.filter->setDateRange(int(DownloadDateRange::today));
        f.filter->updateSearchQuery(QStringLiteral("clip"));
        f.filter->setWatchFilter(int(WatchFilter::watching));
        // False stands for closing the drawer, which must leave the watch filter, and true further
        // down for opening it.
        f.manager->drawerToggling(false);
        KORVEL_COMPARE_ENUM(f.filter->state().watchFilter, WatchFilter::watching);
        f.manager->drawerToggling(true);
        KORVEL_COMPARE_ENUM(f.filter->state().watchFilter, WatchFilter::all);
        // Opening has just reset the watch filter, so it is set again here to let the clear show
        // that it leaves it.
        f.filter->setWatchFilter(int(WatchFilter::unwatched));
        // The drawer is opened through the screen's property and not through drawerToggling, so
        // the watch filter just set survives until the last checks.
        view->rootObject()->setProperty("filterDrawerOpen", true);
        shootHomeView(*view, QStringLiteral("manager_filter_drawer_dunvale"));
        f.manager->clearDrawerFilters();
        const FilterState& state = f.filter->state();
        KORVEL_COMPARE_ENUM(state.selectedTab, FilterTab::all);
        QVERIFY(!state.selectedPlatform && state.statusFilters.isEmpty());
        KORVEL_COMPARE_ENUM(state.dateRange, DownloadDateRange::allTime);
        QCOMPARE(state.searchQuery, QStringLiteral("clip"));
        KORVEL_COMPARE_ENUM(state.watchFilter, WatchFilter::unwatched);
        // The search and the watch filter are still set at this point, so the count of zero shows
        // that neither of them is counted.
        QCOMPARE(f.manager->activeFilterCount(), 0); // the header's clear is disabled now
    }

    void batchBarWideAndCompact_data()
    {
        // The bar is compact in a window narrower than 1028, so 900 gives the compact form and
        // 1280 the wide one.
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("compact") << 900;
    }
    void batchBarWideAndCompact()
    {
        QFETCH(int, width);
        ManagerFixture f(12);
        // The five ids are a mix: delete takes 2, 5 and 10, while 1 and 3 are selected but left
        // out of it.
        for (const qint64 id : {1, 2, 3, 5, 10})
            f.manager->toggleSelected(id);
        QCOMPARE(f.manager->selectionCount(), 5);
        auto view = showHomeQml(QStringLiteral("HomeScreen.qml"), {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())}},
                               QSize(width, 640));
        auto* bar = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("selection_toolbar_actions"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->property("compact").toBool(), width < 1028);
        QSignalSpy requested(f.manager.get(), &HomeManagerModel::batchActionRequested);
        // The model only emits the request with the ids it applies to. No row is removed, so the
        // selection is still there for the screenshot.
        f.manager->runBatchAction(QStringLiteral("delete"));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(1).value<QList<qint64>>(), (QList<qint64>{2, 5, 10}));
        shootHomeView(*view, QStringLiteral("batch_bar_%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        f.manager->deselectAll();
        // With nothing selected the bar has no purpose, and it hides without being told to.
        QTRY_VERIFY(!bar->isVisible());
    }

    // While a TikTok post stands in for the list, the batch actions reach
    // only its selected outputs; closing it gives the whole list back.
    void batchActionsFollowTheListedScope()
    {
        ManagerFixture f(12);
        for (const qint64 id : {2, 5, 10})
            f.manager->toggleSelected(id);
        const QList<DownloadEntity> all = homeFixtureRows(12);
        // The three rows separate the cases: 5 and 10 are selected and listed, 11 is listed but
        // not selected, and the selected 2 is not listed.
        f.manager->setListedScope(QList<DownloadEntity>{all[4], all[9], all[10]}); // ids 5, 10, 11
        QSignalSpy requested(f.manager.get(), &HomeManagerModel::batchActionRequested);
        f.manager->runBatchAction(QStringLiteral("delete"));
        QCOMPARE(requested.at(0).at(1).value<QList<qint64>>(), (QList<qint64>{5, 10}));
        QCOMPARE(f.manager->selectionCount(), 2);
        // The count goes back from 2 to 3 because the scope only narrowed what the selection
        // reaches. Id 2 was never deselected.
        f.manager->setListedScope(std::nullopt);
        QCOMPARE(f.manager->selectionCount(), 3);
    }

    void historyScreenExportsEveryDownload()
    {
        ManagerFixture f(30);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Documents")));
        // A Downloads "folder" that is a file falls back to Documents.
        QFile blocker(dir.filePath(QStringLiteral("Downloads")));
        // A plain file now has the name of the Downloads folder, so no folder can be made there
        // and no file written into it.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The three paths differ, so the path of the written file tells which folder the exporter
        // settled on.
        const auto folders = std::make_shared<FixedExportFolders>(
            dir.filePath(QStringLiteral("Downloads")), dir.filePath(QStringLiteral("Documents")), dir.path());
        DownloadHistoryCsvExporter exporter(f.notifier, storedRowsOf(f.downloads.store), f.downloads.clock, QStringLiteral("korvel"), folders,
                                            std::make_shared<DurableDownloadHistoryCsvFiles>());
        // Platform and search narrow the list on the screen, and the export has to ignore both of
        // them.
        f.manager->selectPlatform(QStringLiteral("youtube"));
        f.manager->setSearchQuery(QStringLiteral("Clip number 3"));
        auto view = showHomeQml(QStringLiteral("DownloadsHistoryScreen.qml"),
                               {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())},
                                {QStringLiteral("exporter"), QVariant::fromValue(&exporter)}});
        QVERIFY(view->rootObject());
        QSignalSpy exported(&exporter, &DownloadHistoryCsvExporter::exported);
        exporter.exportAll();
        QTRY_COMPARE(exported.count(), 1);
        const QString path = exported.at(0).at(0).toString();
        QVERIFY2(path.startsWith(dir.filePath(QStringLiteral("Documents"))), qPrintable(path));
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // There is one line for the header and one for each of the 30 downloads, which makes 31
        // line ends.
        QCOMPARE(csv.readAll().count('\n'), 31);
        shootHomeView(*view, QStringLiteral("history_screen"));
    }

    // The history screen's platform chips read as the drawer's: "Name (N)".
    void historyPlatformChipsCountAsTheDrawerDoes()
    {
        ManagerFixture f(12);
        // The history screen takes an exporter, though nothing is exported in this test and no
        // file is written to the temporary folder.
        DownloadHistoryCsvExporter exporter(f.notifier, storedRowsOf(f.downloads.store), f.downloads.clock,
                                            QStringLiteral("korvel"),
                                            std::make_shared<FixedExportFolders>(QDir::tempPath()),
                                            std::make_shared<DurableDownloadHistoryCsvFiles>());
        auto view = showHomeQml(QStringLiteral("DownloadsHistoryScreen.qml"),
                               {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())},
                                {QStringLiteral("exporter"), QVariant::fromValue(&exporter)}});
        QVERIFY(view->rootObject());
        // A missing chip gives an empty text and not a null dereference, so the test then fails
        // with a readable comparison.
        const auto text = [&](const char* site) {
            QQuickItem* chip = findItem(view->rootObject(), QStringLiteral("history_platform_chip_") + QLatin1String(site));
            return chip ? chip->property("text").toString() : QString();
        };
        // Of the twelve, every third is on each of the three sites.
        QCOMPARE(text("youtube"), QStringLiteral("YouTube (4)"));
        QCOMPARE(text("tiktok"), QStringLiteral("TikTok (4)"));
        QCOMPARE(text("vimeo"), QStringLiteral("Vimeo (4)"));
        shootHomeView(*view, QStringLiteral("history_screen_platform_chips"));
    }

    // The history screen's platform chips come in the order the downloads
    // first name their sites, not sorted, each led by its site's icon.
    void historyPlatformChipsFollowTheDownloadsOrder()
    {
        QList<DownloadEntity> rows = homeFixtureRows(5);
        // Vimeo and youtube come twice, so the chips must drop repeats and still keep the place
        // where each site was first named.
        const QStringList sites{QStringLiteral("vimeo"), QStringLiteral("vimeo"), QStringLiteral("youtube"),
                                QStringLiteral("tiktok"), QStringLiteral("youtube")};
        for (int i = 0; i < rows.size(); ++i)
            rows[i].platform = sites[i];
        ManagerFixture f(rows);
        DownloadHistoryCsvExporter exporter(f.notifier, storedRowsOf(f.downloads.store), f.downloads.clock,
                                            QStringLiteral("korvel"),
                                            std::make_shared<FixedExportFolders>(QDir::tempPath()),
                                            std::make_shared<DurableDownloadHistoryCsvFiles>());
        auto view = showHomeQml(QStringLiteral("DownloadsHistoryScreen.qml"),
                               {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())},
                                {QStringLiteral("exporter"), QVariant::fromValue(&exporter)}});
        QVERIFY(view->rootObject());
        // The expected order is read from the notifier's own list, so the test holds whichever way
        // round the notifier keeps the rows.
        QStringList expected;
        for (const DownloadEntity& row : f.notifier->state().downloads)
            if (!expected.contains(row.platform))
                expected << row.platform;
        QStringList sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        // If the sites came in alphabetical order, a screen that sorts its chips would pass too.
        // This guards the fixture and not the screen.
        QVERIFY2(expected != sorted, "the fixture's sites must come unsorted");
        QList<std::pair<qreal, QString>> shown;
        for (const QString& site : expected) {
            QQuickItem* chip = findItem(view->rootObject(), QStringLiteral("history_platform_chip_") + site);
            QVERIFY2(chip, qPrintable(site));
            bool led = false;
            // The icon is recognised by its C++ class name and must carry the chip's own site, so
            // an icon of another platform does not count.
            for (QQuickItem* item : chip->findChildren<QQuickItem*>())
                led = led || (item->inherits("korvel::PlatformIcon") && item->property("platform").toString() == site);
            QVERIFY2(led, qPrintable(site + QStringLiteral(" has no icon")));
            // The x position comes first in the pair, so plain sorting puts the sites in their
            // order on the screen from left to right.
            shown << std::pair{chip->mapToScene({}).x(), site};
        }
        std::sort(shown.begin(), shown.end());
        QStringList order;
        for (const auto& entry : shown)
            order << entry.second;
        QCOMPARE(order, expected);
        shootHomeView(*view, QStringLiteral("history_screen_platform_order"));
    }

    // The screen's search narrows the manager's filtered list on its own:
    // the manager's search text stays as it was, status labels match in the
    // shown language, blanks around the query do not count.
    void historyScreenSearchIsItsOwn_data()
    {
        QTest::addColumn<QString>("managerSearch");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("title") << QString() << QStringLiteral("clip NUMBER 1") << 4; // 1, 10, 11, 12
        QTest::newRow("status label, blanks around") << QString() << QStringLiteral("  FAILED ") << 3; // 2, 7, 12
        QTest::newRow("file name") << QString() << QStringLiteral(".mp3") << 3;                        // 4, 8, 12
        QTest::newRow("url") << QString() << QStringLiteral("example.com/7") << 1;
        // The manager's search leaves rows 1, 10, 11 and 12. Of these only 12 is failed, so one
        // row passes both searches.
        QTest::newRow("on top of the manager's") << QStringLiteral("Clip number 1") << QStringLiteral("failed") << 1;
        QTest::newRow("nothing") << QString() << QStringLiteral("zzz") << 0;
        // Percent, underscore and star are looked up as they stand, and no row contains them in
        // that order.
        QTest::newRow("wildcards are text") << QString() << QStringLiteral("%_*") << 0;
    }

    void historyScreenSearchIsItsOwn()
    {
        QFETCH(QString, managerSearch);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        ManagerFixture f(12);
        f.manager->setSearchQuery(managerSearch);
        DownloadHistoryCsvExporter exporter(f.notifier, storedRowsOf(f.downloads.store), f.downloads.clock,
                                            QStringLiteral("korvel"),
                                            std::make_shared<FixedExportFolders>(QDir::tempPath()),
                                            std::make_shared<DurableDownloadHistoryCsvFiles>());
        auto view = showHomeQml(QStringLiteral("DownloadsHistoryScreen.qml"),
                               {{QStringLiteral("manager"), QVariant::fromValue(f.manager.get())},
                                {QStringLiteral("exporter"), QVariant::fromValue(&exporter)}});
        QQuickItem* root = view->rootObject();
        QVERIFY(root);
        auto* field = root->findChild<QQuickItem*>(QStringLiteral("history_search_field"));
        auto* list = root->findChild<QQuickItem*>(QStringLiteral("download_list_view"));
        auto* clear = root->findChild<QQuickItem*>(QStringLiteral("history_search_clear"));
        QVERIFY(field && list && clear);
        // This is the length of the list under the manager's search alone, 12 rows or 4 depending
        // on the data row. Clearing the field has to bring it back.
        const int before = list->property("count").toInt();
        QVERIFY(!clear->isVisible());
        field->setProperty("text", typed);
        QTRY_COMPARE(list->property("count").toInt(), shown);
        // The typed text must not find its way into the manager, whose search the home screen's
        // list uses.
        QCOMPARE(f.manager->searchQuery(), managerSearch);
        // Only the data rows that expect nothing come in here. They check that an empty result
        // shows its own title and message.
        if (shown == 0) {
            auto* noResults = root->findChild<QQuickItem*>(QStringLiteral("history_state_view"));
            QVERIFY(noResults);
            QTRY_VERIFY(noResults->isVisible());
            QCOMPARE(noResults->property("title").toString(), AppLocalizations::tr(QStringLiteral("home.noResultsTitle")));
            QCOMPARE(noResults->property("message").toString(),
                     AppLocalizations::tr(QStringLiteral("home.noResultsSubtitle")));
            shootHomeView(*view, QStringLiteral("history_screen_no_results"));
        }
        QTRY_VERIFY(clear->isVisible());
        // The clear button's signal is raised by name, because the button is a QML item with no
        // C++ type to call.
        QMetaObject::invokeMethod(clear, "clicked");
        QTRY_COMPARE(list->property("count").toInt(), before);
        QCOMPARE(field->property("text").toString(), QString());
        // After clearing, the field must have the keyboard focus, so the next search can be typed
        // without a click.
        QVERIFY(field->hasActiveFocus());
    }

    void exportOfManyRowsKeepsTheLoopTurning()
    {
        // The fixture starts empty, and the rows are put into the store by hand and announced with
        // emitRows. settle then lets the notifier take them over before the export starts.
        ManagerFixture f(0);
        QList<DownloadEntity> many = homeFixtureRows(100'000);
        many[0].title = QStringLiteral("=HYPERLINK(\"x\")");
        // Both file names begin with a character that a spreadsheet would read as the start of a
        // formula.
        many[0].filename = QStringLiteral("=cmd|' /C calc'!A0");
        many[1].filename = QStringLiteral("-2+3");
        f.downloads.store->rows = many;
        f.downloads.store->emitRows();
        f.downloads.settle();
        QTemporaryDir dir;
        const auto folders = std::make_shared<FixedExportFolders>(dir.path());
        DownloadHistoryCsvExporter exporter(f.notifier, storedRowsOf(f.downloads.store), f.downloads.clock, QStringLiteral("korvel"), folders,
                                            std::make_shared<DurableDownloadHistoryCsvFiles>());
        QSignalSpy exported(&exporter, &DownloadHistoryCsvExporter::exported);
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
        // A timer of zero fires once in each pass of the event loop, so turns counts how often
        // other work got its chance while the export ran.
        ticker.start(0);
        exporter.exportAll();
        // A hundred thousand rows may take longer than the usual five seconds of a retrying check,
        // hence the limit of one minute.
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, 60000);
        QVERIFY2(turns > 1, "the event loop stood still during the export");
        QFile csv(exported.at(0).at(0).toString());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // The pieces are the header, 100,000 rows and the empty one after the last line end, which
        // makes 100,002. It also means that lines[1] is the first download.
        QCOMPARE(lines.size(), 100'002);
        // The leading apostrophe makes a spreadsheet show the cell as text. The file name is the
        // second column, right after the id.
        QVERIFY2(lines[1].startsWith("1,'=cmd|' /C calc'!A0,"), lines[1].constData());
        QVERIFY2(lines[2].startsWith("2,'-2+3,"), lines[2].constData());
    }

    // The list holds a long error and a link past the longest address cut;
    // the export reads such a row by its id and writes it whole, the others
    // as listed.
    void exportWritesTheRowsTheListHoldsCutWhole()
    {
        QList<DownloadEntity> stored = homeFixtureRows(3);
        // The three letters at the end are different from the rest, so a text that lost its tail
        // is easy to tell from the whole one.
        const QString error = QString(3000, QLatin1Char('e')) + QStringLiteral("end");
        const QString link = QStringLiteral("https://example.com/") + QString(20000, QLatin1Char('a'));
        stored[1].errorMessage = error;
        stored[1].url = link;
        // The listed copy differs from the stored rows in one row only, where both texts are cut
        // to the limit, as the app's list would hold them.
        QList<DownloadEntity> listed = stored;
        listed[1].errorMessage = error.left(ListedDownload::kShownTextLimit);
        listed[1].url = link.left(ListedDownload::kShownTextLimit);
        ManagerFixture f(listed);
        // The whole rows go into the store without emitRows, so the notifier keeps the cut ones.
        // Only a read by id can give the export the full texts.
        f.downloads.store->rows = stored;
        QTemporaryDir dir;
        const auto folders = std::make_shared<FixedExportFolders>(dir.path());
        DownloadHistoryCsvExporter exporter(f.notifier, storedRowsOf(f.downloads.store), f.downloads.clock,
                                            QStringLiteral("korvel"), folders,
                                            std::make_shared<DurableDownloadHistoryCsvFiles>());
        QSignalSpy exported(&exporter, &DownloadHistoryCsvExporter::exported);
        exporter.exportAll();
        QTRY_COMPARE(exported.count(), 1);
        QFile csv(exported.at(0).at(0).toString());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QHash<qint64, QString> lines;
        // The header is dropped and each line is stored under its id, the text before the first
        // comma, so the order of the rows does not matter.
        for (const QString& line : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n')).mid(1))
            if (!line.isEmpty())
                lines.insert(line.section(QLatin1Char(','), 0, 0).toLongLong(), line);
        QCOMPARE(lines.size(), 3);
        using namespace DownloadHistoryExportService;
        // Every expected line is made from the stored row and not the listed one. Splitting took
        // away the line end that csvLine writes, so it is put back for the comparison.
        for (const DownloadEntity& row : stored)
            QCOMPARE(lines.value(row.id) + QLatin1Char('\n'), csvLine(row));
    }

    // An export whose screen goes while it writes leaves no file and no
    // staging file behind: it is held at a row it reads whole, past its
    // first part.
    void anExportCutShortLeavesNothing()
    {
        QList<DownloadEntity> rows = homeFixtureRows(6000);
        // A text exactly as long as the limit may have been cut, so the export has to fetch this
        // row by its id. It is the row at which the held source stops it.
        rows[5000].errorMessage = QString(ListedDownload::kShownTextLimit, QLatin1Char('e'));
        ManagerFixture f(rows);
        QTemporaryDir dir;
        const auto folders = std::make_shared<FixedExportFolders>(dir.path());
        const auto held = std::make_shared<HeldStoredRows>();
        // The exporter lives in a unique_ptr so that the test can destroy it in the middle of its
        // work.
        auto exporter = std::make_unique<DownloadHistoryCsvExporter>(f.notifier, held, f.downloads.clock,
                                                                     QStringLiteral("korvel"), folders,
                                                                     std::make_shared<DurableDownloadHistoryCsvFiles>());
        exporter->exportAll();
        // The count turns 1 when the export is waiting at the held row, after thousands of rows
        // have gone before it.
        QTRY_COMPARE(held->reads, 1);
        // Some file, perhaps a hidden one, must exist by now. Otherwise the empty folder at the
        // end would not show that anything was cleaned up.
        QVERIFY(!QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden));
        // The exporter goes first and the row is released afterwards, so the waiting work wakes up
        // with its owner gone and has to tidy up without it.
        exporter.reset();
        held->gate.setObjectName(QStringLiteral("released"));
        // The clean-up may need a few more passes of the event loop, so this retries. On failure
        // it prints the names of the files left behind.
        QTRY_VERIFY2(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden),
                     qPrintable(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '))));
    }

    void unwritableFolderFails()
    {
        ManagerFixture f(2);
        // No ordinary file or folder can be created under /proc, not even by root, so this also
        // fails where permissions would not stop the run. All three folders lie there, which
        // leaves no place to fall back to.
        const auto folders = std::make_shared<FixedExportFolders>(QStringLiteral("/proc/korvel-nowhere"),
                                                                  QStringLiteral("/proc"), QStringLiteral("/proc"));
        DownloadHistoryCsvExporter exporter(f.notifier, storedRowsOf(f.downloads.store), f.downloads.clock, QStringLiteral("korvel"), folders,
                                            std::make_shared<DurableDownloadHistoryCsvFiles>());
        QSignalSpy failed(&exporter, &DownloadHistoryCsvExporter::failed);
        exporter.exportAll();
        QTRY_COMPARE(failed.count(), 1);
        // A failure has to end the busy state as well, or the exporter would look as if it were
        // still at work.
        QVERIFY(!exporter.busy());
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included below it.
// Without that the slots and the meta object would have no definition.
KORVEL_TEST_CLASS(HomeScreenTest);
#include "tst_home_screen.moc"
