/*
 * Drives the drawer's model, alone and through its QML drawer in a window, against in-memory fakes
 * of the pending history, the store and the host. A test publishes entries to the fake history,
 * the model turns them into rows and tab counts, and clicks on items looked up by name act on the
 * model. Outcomes are read back from the model, from the list of things handed over and from the
 * store's call log. The fake host writes to that same log, so the order of saving and handing over
 * can be compared. Effects that arrive through the event loop are awaited with the QTRY macros.
 */
#include "features/extraction/domain/history/pending_extraction_history_list.h"
#include "features/option_sheets/presentation/extraction_history_drawer_downloads.h"
#include "features/option_sheets/presentation/extraction_history_drawer_model.h"
#include "support/english_translations.h"
#include "support/missing_port.h"
#include "support/quick_scene.h"
#include "support/shot_rows.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The history as the drawer changes it: removals answer `removes`, and
// every call is noted in order.
class FakeStore final : public ExtractionHistoryDrawerStore {
public:
    // In the Drawer fixture FakeHost appends to this same list by reference, so removals, keep
    // marks and hand-overs form one sequence.
    QStringList calls;
    // Read at each call, so a test can let one attempt fail and the next succeed on the same
    // store. The call is logged either way.
    bool removes = true;
    bool keep = false;
    bool detection = true;
    // The list comes by value, so the coroutine frame owns it. The body never awaits, so the call
    // is logged and the answer is ready before the caller gets its task back.
    QCoro::Task<bool> removeItems(QStringList urls) override {
        calls << QStringLiteral("remove ") + urls.join(QLatin1Char(','));
        co_return removes;
    }
    QCoro::Task<> keepItemAfterDownload(QString url) override {
        calls << QStringLiteral("keep ") + url;
        co_return;
    }
    bool keepAfterDownload() const override { return keep; }
    void setKeepAfterDownload(bool value) override { keep = value; }
    bool clipboardDetection() const override { return detection; }
    // Flips the value and takes no target, so a single call from the initial true gives false and
    // a second would give true again.
    void toggleClipboardDetection() override { detection = !detection; }
};

// A pending history the test publishes to.
class FakePending final : public PendingExtractionHistoryList {
public:
    // Replaces the whole history instead of adding to it: publishing two entries and then four
    // leaves four. An empty list empties the history.
    void publish(const QList<VideoInfo>& infos) {
        // The revision goes one above the current state's, so two states with the same entries
        // still carry different revisions.
        PendingExtractionHistoryState next{{}, state().revision + 1};
        for (const VideoInfo& info : infos) {
            CacheEntry entry;
            entry.videoInfo = info;
            next.entries << entry;
        }
        setState(std::move(next));
    }
};

// What the drawer hands to its host, one line each; a hand-over is also
// noted among the store's calls, so the order of the two shows.
class FakeHost final : public ExtractionHistoryDrawerDownloads {
public:
    // Both lists are held by reference and must outlive the host. In Drawer one is a member
    // declared before the model, the other lies in the store the Drawer shares.
    FakeHost(QStringList& handed, QStringList& storeCalls)
        : m_handed(handed)
        , m_storeCalls(storeCalls) {}
    void openWithOptions(const VideoInfo& info) override { m_handed << QStringLiteral("options ") + info.url; }
    // Writes one line per call however many entries it gets, with the links joined in the order
    // received. A test can therefore tell one batch from several downloads, and see its order.
    void download(const QList<VideoInfo>& infos) override {
        QStringList urls;
        for (const VideoInfo& info : infos)
            urls << info.url;
        m_handed << QStringLiteral("download ") + urls.join(QLatin1Char(','));
        m_storeCalls << QStringLiteral("handed over");
    }

private:
    QStringList& m_handed;
    QStringList& m_storeCalls;
};

// Entries differ only in link and title, so the tab a row lands on has to follow from the link.
VideoInfo entry(const QString& url, const QString& title = QStringLiteral("Clip")) {
    VideoInfo info;
    info.url = url;
    info.title = title;
    info.downloadMethod = QStringLiteral("clipboard");
    return info;
}

// Two video links, one playlist and one channel: published together they give the tab counts {4,
// 2, 1, 1}, the total first and the videos second.
const QString v1 = QStringLiteral("https://www.youtube.com/watch?v=1");
const QString v2 = QStringLiteral("https://www.youtube.com/watch?v=2");
const QString list = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
const QString channel = QStringLiteral("https://www.youtube.com/@someone");

// Holds everything one on-screen test needs. Check the view, then call open(); entries may be
// published before or after. It must stay where it was built, since the close handler captures its
// address and the fake host refers to its list. Members are destroyed in reverse order, so the
// view goes before the model its items are bound to.
struct Drawer {
    std::shared_ptr<FakePending> pending = std::make_shared<FakePending>();
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    QStringList handed;
    std::unique_ptr<ExtractionHistoryDrawerModel> model;
    std::unique_ptr<QQuickView> view;
    QQuickItem* drawer = nullptr;

    explicit Drawer(bool dark = false) {
        model = std::make_unique<ExtractionHistoryDrawerModel>(pending, store,
                                                               std::make_shared<FakeHost>(handed, store->calls));
        // Closing is noted in the same list as the hand-overs, so a test can see that it came
        // after them.
        QObject::connect(model.get(), &ExtractionHistoryDrawerModel::closeRequested,
                         [this] { handed << QStringLiteral("close"); });
        view = makeView(kThemedHostScene, {{QStringLiteral("dark"), dark}}, QSize(560, 640));
    }
    // The destructor's body runs before the members go, so the drawer is deleted while its model
    // and QML engine still exist. Deleting it also takes it out of the root's children, so the
    // view does not delete it again. If open() never ran, the pointer is null and the delete does
    // nothing.
    ~Drawer() { delete drawer; }

    void open() {
        QQmlComponent component(view->engine(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Korvel/OptionSheets/ExtractionHistoryDrawer.qml")));
        // The model is an initial property, so the drawer's bindings find it from their first
        // evaluation. If loading or creating fails, the cast gives null and the component's error
        // text becomes the failure message.
        drawer = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}}));
        QVERIFY2(drawer, qPrintable(component.errorString()));
        // Its dialogs are found among the root's children.
        drawer->setParent(view->rootObject());
        // The QObject parent settles ownership and lookup only; the visual parent is what puts the
        // drawer into the window's scene.
        drawer->setParentItem(view->rootObject());
        drawer->setSize({520, 640});
    }
    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    // False for an item that does not exist as well as for a hidden one, so a negated check
    // accepts either. Visibility takes the ancestors into account: an item inside a hidden parent
    // is not shown.
    bool shown(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    void shoot(const QString& name) {
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/shots/option_sheets/") + name + QStringLiteral(".png")));
    }
};

} // namespace

// The clipboard radar drawer on screen over a fake history: tabs and their
// counts, the selection, what is handed to the host and the deletions.
class ExtractionHistoryDrawerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    // The rows are the pending history's, read as the drawer is built and
    // again on each of its changes, on the tab shown.
    void followsThePendingHistory() {
        const auto pending = std::make_shared<FakePending>();
        // Published before the model exists, so the count of 2 below can only come from the
        // reading done at construction.
        pending->publish({entry(v1), entry(list)});
        QStringList handed;
        QStringList calls;
        ExtractionHistoryDrawerModel model(pending, std::make_shared<FakeStore>(),
                                           std::make_shared<FakeHost>(handed, calls));
        QCOMPARE(model.count(), 2);
        model.opened();
        // Of the two entries only v1 is a video, so the count drops from 2 to 1.
        model.setTab(ExtractionHistoryDrawerModel::Video);
        QCOMPARE(model.count(), 1);

        // The spy is created after the tab change, so it counts only what the next publish causes:
        // one new state has to give one signal.
        QSignalSpy counted(&model, &ExtractionHistoryDrawerModel::countChanged);
        pending->publish({entry(channel), entry(v2), entry(list), entry(v1)});
        QCOMPARE(counted.size(), 1);
        QCOMPARE(model.pendingCount(), 4);
        QCOMPARE(model.tabCounts(), (QList<int>{4, 2, 1, 1}));
        QCOMPARE(model.tab(), int(ExtractionHistoryDrawerModel::Video));
        // Rows keep the published order within the tab. With channel, v2, list, v1 published, the
        // Video tab holds v2 and then v1, although v1 was there first.
        QCOMPARE(model.data(model.index(0), ExtractionHistoryDrawerModel::UrlRole).toString(), v2);
        QCOMPARE(model.data(model.index(1), ExtractionHistoryDrawerModel::UrlRole).toString(), v1);

        pending->publish({});
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.clearableUrls(), QStringList());
        QVERIFY(handed.isEmpty());
    }

    // The drawer cannot be built with a collaborator left out; the failure names it.
    void aPortLeftOutIsNamedAtConstruction_data() {
        QTest::addColumn<QString>("port");
        for (const char* port :
             {"PendingExtractionHistoryList", "ExtractionHistoryDrawerStore", "ExtractionHistoryDrawerDownloads"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void aPortLeftOutIsNamedAtConstruction() {
        QFETCH(QString, port);
        QStringList handed;
        QStringList calls;
        std::shared_ptr<PendingExtractionHistoryList> pending = std::make_shared<FakePending>();
        std::shared_ptr<ExtractionHistoryDrawerStore> store = std::make_shared<FakeStore>();
        std::shared_ptr<ExtractionHistoryDrawerDownloads> host = std::make_shared<FakeHost>(handed, calls);
        // One of the three pointers is emptied per data row, so a message that names another port
        // fails that row.
        if (port == QStringLiteral("PendingExtractionHistoryList"))
            pending.reset();
        else if (port == QStringLiteral("ExtractionHistoryDrawerStore"))
            store.reset();
        else
            host.reset();
        const QString refusal = missingPortMessage([&] { ExtractionHistoryDrawerModel built(pending, store, host); });
        QVERIFY2(namesMissingPort(refusal, port), qPrintable(refusal));
    }

    // Goes through three states: no history at all, a history with every kind of link, and a
    // history that has entries but none on the tab shown. The tabs and the clear button belong to
    // the whole history and hide only in the first; the select-all box belongs to the rows shown
    // and hides in the last as well.
    void emptyAndTabbedStates() {
        Drawer d;
        QVERIFY(d.view);
        d.open();
        QVERIFY(waitForItem(*d.view, QStringLiteral("extraction-history-empty")));
        QVERIFY(!d.shown(QStringLiteral("clipboard_history_tab_all")));
        QVERIFY(!d.shown(QStringLiteral("clipboard_clear_all")));
        QVERIFY(!d.shown(QStringLiteral("clipboard_select_all_visible")));
        d.shoot(QStringLiteral("extraction_history_drawer_empty"));

        d.pending->publish({entry(v1, QStringLiteral("<b>Bold</b> clip")), entry(list), entry(channel, QStringLiteral(" ")),
                             entry(v2)});
        QTRY_VERIFY(d.shown(QStringLiteral("clipboard_history_tab_all")));
        QCOMPARE(d.model->tabCounts(), (QList<int>{4, 2, 1, 1}));
        QVERIFY(d.shown(QStringLiteral("clipboard_clear_all")));
        d.shoot(QStringLiteral("extraction_history_drawer_tabs"));

        // A blank title shows the link twice; markup stays text.
        QQuickItem* channelRow = d.item(QStringLiteral("clipboard_history_item_") + channel);
        QVERIFY(channelRow);
        QCOMPARE(channelRow->property("title").toString(), channel);
        click(d.item(QStringLiteral("clipboard_history_tab_channel")));
        QTRY_COMPARE(d.model->count(), 1);
        click(d.item(QStringLiteral("clipboard_history_tab_playlist")));
        QTRY_COMPARE(d.model->count(), 1);

        // The playlist tab is still selected and both new entries are videos. The tab is therefore
        // empty while the history is not, which shows the empty message together with the tabs.
        d.pending->publish({entry(v1), entry(v2)});
        QTRY_VERIFY(d.shown(QStringLiteral("extraction-history-empty")));
        QVERIFY(d.shown(QStringLiteral("clipboard_history_tab_all")));
        // With no playlists left the label is the bare word, without a number.
        QCOMPARE(d.item(QStringLiteral("clipboard_history_tab_playlist"))->property("text").toString(),
                 QStringLiteral("Playlists"));
        QVERIFY(d.shown(QStringLiteral("clipboard_clear_all")));
        QVERIFY(!d.shown(QStringLiteral("clipboard_select_all_visible")));
    }

    // Ticks live on one tab; the select-all box works on the rows shown.
    void selectionFollowsTheTab() {
        Drawer d;
        QVERIFY(d.view);
        d.open();
        d.pending->publish({entry(v1), entry(list), entry(v2)});
        QTRY_VERIFY(d.shown(QStringLiteral("clipboard_item_select_") + v1));
        click(d.item(QStringLiteral("clipboard_item_select_") + v1));
        QTRY_COMPARE(d.model->selectedCount(), 1);
        // One of three rows is ticked, so the box is partly checked. A click in that state ticks
        // the rest, giving 3, and does not clear the one.
        QCOMPARE(d.model->selectAllState(), Qt::PartiallyChecked);
        click(d.item(QStringLiteral("clipboard_select_all_visible")));
        QTRY_COMPARE(d.model->selectedCount(), 3);
        // While something is selected, the button for deleting the selection is there and the one
        // for downloading everything is not.
        QVERIFY(d.shown(QStringLiteral("clipboard_bulk_delete_selected")));
        QVERIFY(!d.shown(QStringLiteral("clipboard_bulk_download_all")));
        d.shoot(QStringLiteral("extraction_history_drawer_selection"));
        click(d.item(QStringLiteral("clipboard_history_tab_video")));
        QTRY_COMPARE(d.model->selectedCount(), 0);

        // The video tab holds two rows, v1 and v2. With both ticked the box counts as fully
        // checked, so the click clears them. Were it measured against all three entries it would
        // be partly checked, and the click would select instead.
        d.model->setSelected(0, true);
        d.model->setSelected(1, true);
        click(d.item(QStringLiteral("clipboard_select_all_visible")));
        QTRY_COMPARE(d.model->selectedCount(), 0);
        d.model->setSelected(1, true);
        // This tab is already the one shown; clicking it again still drops the tick.
        click(d.item(QStringLiteral("clipboard_history_tab_video")));
        QTRY_COMPARE(d.model->selectedCount(), 0);
    }

    void handOverToTheHost() {
        Drawer d;
        QVERIFY(d.view);
        d.open();
        // The last link is on another site, yet it is counted among the playlists further down,
        // where that tab has two rows.
        d.pending->publish({entry(v1), entry(list), entry(v2), entry(QStringLiteral("https://example.com/playlist/9"))});
        QTRY_VERIFY(d.shown(QStringLiteral("clipboard_item_options_") + v2));
        click(d.item(QStringLiteral("clipboard_item_options_") + v2));
        click(d.item(QStringLiteral("clipboard_history_item_") + list));
        click(d.item(QStringLiteral("history-drawer-close")));
        // Clicking a row itself does the same as its options button: both hand the entry over to
        // be opened with options.
        QCOMPARE(d.handed, (QStringList{"options " + v2, "options " + list, "close"}));

        // Without the keep mark the selection empties at once and the
        // entries go over in list order.
        d.handed.clear();
        // Ticked in reverse: row 2 is v2 and row 0 is v1, yet the hand-over reads v1, v2.
        d.model->setSelected(2, true);
        d.model->setSelected(0, true);
        click(d.item(QStringLiteral("clipboard_bulk_download_selected")));
        QTRY_COMPARE(d.handed, (QStringList{"download " + v1 + "," + v2}));
        QCOMPARE(d.model->selectedCount(), 0);
        QCOMPARE(d.store->calls, (QStringList{"handed over"}));

        // With it, every entry is marked before the hand-over.
        d.store->calls.clear();
        d.handed.clear();
        // Sends the switch's own signal in place of a click. Its handler runs within this call, so
        // the store can be read on the next line without waiting.
        QMetaObject::invokeMethod(d.item(QStringLiteral("clipboard_keep_after_download_switch")), "toggled", Q_ARG(bool, true));
        QVERIFY(d.store->keep);
        click(d.item(QStringLiteral("clipboard_history_tab_playlist")));
        QTRY_COMPARE(d.model->count(), 2);
        // Downloads the rows of the tab shown, not the whole history: two of the four entries are
        // marked and handed over.
        click(d.item(QStringLiteral("clipboard_bulk_download_all")));
        const QString other = QStringLiteral("https://example.com/playlist/9");
        QTRY_COMPARE(d.store->calls, (QStringList{"keep " + list, "keep " + other, "handed over"}));
        QCOMPARE(d.handed, (QStringList{"download " + list + "," + other}));

        QMetaObject::invokeMethod(d.item(QStringLiteral("clipboard_radar_toggle")), "toggled", Q_ARG(bool, false));
        QVERIFY(!d.store->detection);
    }

    // A swipe that was not saved slides back with the message; a clear
    // removes what was listed when its question opened.
    void deletingAndClearing() {
        Drawer d(true);
        QVERIFY(d.view);
        d.open();
        d.pending->publish({entry(v1), entry(list), entry(v2)});
        QQuickItem* row = waitForItem(*d.view, QStringLiteral("clipboard_history_item_") + v2);
        QVERIFY(row);
        // Set before the swipe, because the store answers with the value it finds when the removal
        // is asked for.
        d.store->removes = false;
        QSignalSpy failed(d.model.get(), &ExtractionHistoryDrawerModel::saveFailed);
        // From the title towards the start, past the row's width.
        const QPoint start = row->mapToScene({150, row->height() / 2}).toPoint();
        // The drag goes 20 steps of 30 pixels, 600 in all, against a drawer 520 wide. Moving in
        // small steps lets the delegate recognise the drag and follow it to the end before the
        // release.
        QTest::mousePress(d.view.get(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(d.view.get(), start - QPoint(30 * step, 0), 5);
        QTest::mouseRelease(d.view.get(), Qt::LeftButton, {}, start - QPoint(600, 0));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(d.store->calls, (QStringList{"remove " + v2}));
        // Position 0 is a closed swipe. The slide back takes time, hence the retry. The row
        // pointer is still good because the failed removal left the row in the list.
        QTRY_COMPARE(row->property("swipe").value<QObject*>()->property("position").toDouble(), 0.0);

        d.store->calls.clear();
        // Rows 0 and 1 are v1 and list. The failed delete keeps both ticks, so the second click
        // can retry without selecting again.
        d.model->setSelected(0, true);
        d.model->setSelected(1, true);
        click(d.item(QStringLiteral("clipboard_bulk_delete_selected")));
        QTRY_COMPARE(failed.size(), 2);
        QCOMPARE(d.model->selectedCount(), 2);
        d.store->removes = true;
        click(d.item(QStringLiteral("clipboard_bulk_delete_selected")));
        QTRY_COMPARE(d.model->selectedCount(), 0);
        // Only the last call is compared, as the failed attempt logged one too. The fake store
        // does not touch the pending list, so all three entries are still listed after this
        // success.
        QCOMPARE(d.store->calls.last(), QStringLiteral("remove ") + v1 + "," + list);

        d.store->calls.clear();
        // The video tab is shown when the question opens, yet the clear also takes the playlist
        // link: it covers the whole history, not the tab.
        click(d.item(QStringLiteral("clipboard_history_tab_video")));
        click(d.item(QStringLiteral("clipboard_clear_all")));
        QObject* dialog = openedDialog(*d.view, QStringLiteral("clipboard_clear_dialog"));
        QVERIFY(dialog);
        d.shoot(QStringLiteral("extraction_history_drawer_clear_dialog"));
        // A channel link arrives while the question is open. It must be missing from the removal
        // checked at the end, which names only the three entries the user was asked about.
        d.pending->publish({entry(channel), entry(v1), entry(list), entry(v2)});
        d.store->removes = false;
        QSignalSpy cleared(d.model.get(), &ExtractionHistoryDrawerModel::clearFinished);
        click(d.item(QStringLiteral("clipboard_clear_confirm")));
        QTRY_COMPARE(cleared.size(), 1);
        QCOMPARE(cleared.first().first().toBool(), false);
        // A clear that failed leaves the question open, so confirming again repeats it for the
        // same three links.
        QVERIFY(dialog->property("opened").toBool());
        d.store->removes = true;
        click(d.item(QStringLiteral("clipboard_clear_confirm")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(d.store->calls.last(), QStringLiteral("remove ") + v1 + "," + list + "," + v2);
    }

    void screenshots_data() { addShotLanguageRows(); }
    // The drawer with three kinds of links for a look, in English and
    // mirrored in Arabic; run again with QT_SCALE_FACTOR=1.5 for the scaled set.
    void screenshots() {
        QFETCH(QString, language);
        // Emptied first, because a plain assignment would build the new translations before
        // destroying the old ones. It also comes before the Drawer is built, so the drawer is
        // created in the row's language.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>(language);
        Drawer d;
        QVERIFY(d.view);
        d.open();
        d.pending->publish({entry(v1, QStringLiteral("A clip")), entry(list), entry(channel)});
        QTRY_VERIFY(d.shown(QStringLiteral("clipboard_history_tab_all")));
        QVERIFY(waitForStillWindow(d.view.get()));
        d.shoot(QStringLiteral("extraction_history_drawer_") + shotSuffix(*d.view));
        // Puts the default translations back for whichever test runs next, as the member is shared
        // by the whole class.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>();
    }
};

// The Q_OBJECT class is defined in a .cpp, so the .moc generated for it has to be included after
// the class.
KORVEL_TEST_CLASS(ExtractionHistoryDrawerTest);
#include "tst_extraction_history_drawer.moc"
