/*
 * Runs the download list's QML in a real window over a fake command target and checks what rows,
 * cards, menus and pictures do on screen. A test fills one shared model through setInput, opens
 * the host scene with show, finds items by object name, then sends real clicks or keys and
 * compares the items, the model and the recorded commands. Model, controller and translations are
 * made once and live through the run, while the window is replaced by each show. Tests that need
 * another controller swap it in and put the first one back, after dropping the window that points
 * at it.
 */
#include "view_items.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/theme.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "fake_command_target.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "list_fixtures.h"
#include "list_view_fixture.h"
#include "support/local_http_server.h"
#include "support/loopback_image_cache.h"
#include "support/manual_clock.h"
#include "support/source_folder.h"
#include "support/task_wait.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <httplib.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The QML modules are linked in as static plugins. Nothing else in the code refers to them, so
// these macros keep the linker from dropping them; without them the scene's imports would not
// resolve.
Q_IMPORT_QML_PLUGIN(Korvel_DownloadListPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

// One download for every status, and the cases a row draws differently.
QList<DownloadEntity> everyStatus()
{
    // A row's id is its index plus one, so the tests can cut out the statuses they need by
    // position: mid(2, 1) is the running download with id 3, and mid(7, 4) is paused, completed,
    // failed and cancelled with ids 8 to 11. Reordering the table changes what those tests look
    // at.
    QList<DownloadEntity> rows;
    const QList<std::pair<DownloadStatus, const char*>> cases = {
        {DownloadStatus::pending, "Pending interview.mp4"},   {DownloadStatus::queued, "Queued lecture.mp4"},
        {DownloadStatus::downloading, "Running concert.mp4"}, {DownloadStatus::postProcessing, "Processing.mp4"},
        {DownloadStatus::merging, "Merging streams.mkv"},     {DownloadStatus::remuxing, "Remuxing.mp4"},
        {DownloadStatus::converting, "Converting.mp3"},       {DownloadStatus::paused, "Paused documentary.mp4"},
        {DownloadStatus::completed, "Finished clip.mp4"},     {DownloadStatus::failed, "Failed upload.mp4"},
        {DownloadStatus::cancelled, "Cancelled trailer.mp4"}, {DownloadStatus::waitingForNetwork, "Offline podcast.mp3"}};
    qint64 id = 1;
    for (const auto& [status, name] : cases) {
        // The id is raised within this call, so the platform choice below already sees the next
        // one: the row with id 1 tests 2 % 2 and gets youtube, the row with id 2 gets tiktok.
        DownloadEntity d = download(id++, status, QString::fromUtf8(name));
        // The title is the part before the first dot, so "Queued lecture.mp4" gives "Queued
        // lecture".
        d.title = QString::fromUtf8(name).section(QLatin1Char('.'), 0, 0);
        d.totalBytes = 48 * 1024 * 1024;
        // A completed row has all its bytes; the others stand at 18 of 48 MiB, which is 37.5 %.
        d.downloadedBytes = status == DownloadStatus::completed ? d.totalBytes : 18 * 1024 * 1024;
        d.qualityLabel = QStringLiteral("1080p");
        d.duration = 245;
        d.platform = id % 2 ? QStringLiteral("tiktok") : QStringLiteral("youtube");
        rows << d;
    }
    // These two indexes rely on the table's order: 1 is the queued row, 9 the failed one.
    rows[1].queuePosition = 3;
    rows[9].errorMessage = QStringLiteral("diskFull: no space left");
    // After twelve cases the counter stands at 13, so this row has id 13. everyStatusLightAndDark
    // passes that number to the model on its own.
    DownloadEntity missing = download(id, DownloadStatus::completed, QStringLiteral("Moved away.mp4"));
    missing.title = QStringLiteral("File moved away");
    missing.totalBytes = 1024 * 1024 * 700;
    rows << missing;
    return rows;
}

} // namespace

// Members are destroyed in reverse order of declaration, so the window goes first, then the
// controller it points at, then the model and the target. Keep m_view last, and keep the timers
// after the clock they are built from.
class DownloadListViewTest : public QObject {
    Q_OBJECT

    MemoryStore m_preferences = makeMemoryStore();
    std::shared_ptr<l10n::TranslationService> m_translations;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>(m_clock);
    std::shared_ptr<FakeCommandTarget> m_target = std::make_shared<FakeCommandTarget>();
    std::shared_ptr<DownloadListItemModel> m_model;
    std::unique_ptr<DownloadListController> m_controller;
    std::unique_ptr<QQuickView> m_view;

    // Needs m_model to exist already, so it can be called once initTestCase has made the model. It
    // gives the plain controller, without a selection or stall callback of a test's own.
    std::unique_ptr<DownloadListController> controller()
    {
        return std::make_unique<DownloadListController>(fakeListDeps(m_model, m_target));
    }

    // Replaces any earlier window with a new one and returns true once it is exposed. False means
    // that the scene failed to load or the window was not exposed in time. Items found in the
    // previous window are gone after this call, so look them up again.
    bool show(int width, bool dark)
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->setResizeMode(QQuickView::SizeViewToRootObject);
        // The theme goes to the model as well as to the scene, because the model hands out colours
        // of its own, such as the one under StatusColorRole. Setting one side alone would mix the
        // two themes.
        m_model->setDark(dark);
        // The scene receives a raw pointer and does not own the controller. Whoever replaces
        // m_controller has to reset m_view first. Initial properties must be set before setSource,
        // which creates the root object.
        m_view->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(m_controller.get())},
                                      {QStringLiteral("listWidth"), width},
                                      {QStringLiteral("dark"), dark}});
        m_view->setSource(QUrl(QStringLiteral("qrc:/download_list_test/Host.qml")));
        if (m_view->status() != QQuickView::Ready || !m_view->rootObject())
            return false;
        // Waiting for exposure matters for what follows: clicks, frame grabs and drawing checks
        // need a window that is really on screen.
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    // Shows `downloads` in a list 1248 wide; its scrolling view.
    QQuickItem* showRows(DownloadListAssemblyInput& input, const QList<DownloadEntity>& downloads)
    {
        // The rows are written into the caller's own input, so a test can later change a single
        // entry there and pass the same input to setInput again.
        input.downloads = downloads;
        m_model->setInput(input, {}, {});
        if (!show(1248, false))
            return nullptr;
        // The named item is the hosted component, and its "list" property holds the view that
        // scrolls. A null result covers a failed show, a missing component and an empty property
        // alike, so callers check it before use.
        auto* list = m_view->rootObject()->findChild<QQuickItem*>(QStringLiteral("hosted_list"));
        return list ? list->property("list").value<QQuickItem*>() : nullptr;
    }

    void shoot(const QString& name)
    {
        // Grabs again until a frame could be saved, for up to five seconds. On failure the macro
        // returns from this helper, not from the test that called it, although the test is marked
        // as failed.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->grabWindow().save(shotPath(name)), 5000);
    }

    static void collectRows(QQuickItem* item, QList<QQuickItem*>& out)
    {
        // Walks the visual tree, parents before children, and matches by prefix because the
        // download's id ends the name. Hidden rows and rows kept outside the viewport are
        // collected too, so the count can exceed what a user sees.
        if (item->objectName().startsWith(QStringLiteral("download_row_surface_")))
            out << item;
        for (QQuickItem* child : item->childItems())
            collectRows(child, out);
    }
    static void collectSurfaces(QQuickItem* item, QList<QQuickItem*>& out)
    {
        // The surfaces share one name, so a search for a single item would stop at the first; this
        // walk gathers them all, whichever row they sit in.
        if (item->objectName() == QStringLiteral("cached-image-surface"))
            out << item;
        for (QQuickItem* child : item->childItems())
            collectSurfaces(child, out);
    }
    // The popups the window's overlay shows now.
    QList<QQuickItem*> openPopups() const
    {
        // Qt Quick Controls draws popups in an overlay item under the window's content item. Both
        // the overlay and the popup items are recognised by their class names, so a renamed class
        // would make this return an empty list rather than fail.
        QList<QQuickItem*> shown;
        QQuickItem* overlay = nullptr;
        for (QQuickItem* child : m_view->contentItem()->childItems()) {
            if (QString::fromLatin1(child->metaObject()->className()).contains(QLatin1String("Overlay")))
                overlay = child;
        }
        if (!overlay)
            return shown;
        for (QQuickItem* item : overlay->childItems()) {
            // A popup item can remain in the overlay while it is closed, so visibility and a width
            // above zero decide whether it counts as open.
            if (item->isVisible() && item->width() > 0 &&
                QString::fromLatin1(item->metaObject()->className()).contains(QLatin1String("PopupItem")))
                shown << item;
        }
        return shown;
    }
    // The rows come in the order of the item tree, which need not be their order on screen once
    // the list has reused some.
    QList<QQuickItem*> rows() const
    {
        QList<QQuickItem*> out;
        collectRows(m_view->contentItem(), out);
        return out;
    }

private Q_SLOTS:
    // Runs once before the tests. The style has to be chosen before any QML that imports the
    // controls is loaded, which the first show does.
    void initTestCase()
    {
        // The application's style: its busy indicator animates on the render thread.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        const QString assets = test::sourceFolder() + QStringLiteral("/assets/translations");
        m_translations = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets),
                                                                    m_preferences.store);
        // The texts must be loaded before the service is installed, so that the first scene
        // already finds its labels.
        waitTask(m_translations->initialise(QStringLiteral("en_US")));
        AppLocalizations::install(m_translations);
        m_model = std::make_shared<DownloadListItemModel>();
        m_controller = controller();
    }
    void cleanupTestCase()
    {
        // The window goes while the translations are still installed, since its bindings may ask
        // for texts until they are destroyed.
        m_view.reset();
        AppLocalizations::install(nullptr);
    }

    void everyStatusLightAndDark()
    {
        DownloadListAssemblyInput input;
        input.downloads = everyStatus();
        // Adds the provisional work of a link still being read, so that its row is drawn beside
        // the thirteen downloads.
        input.includeProvisionalWork = true;
        input.extraction.phase = ExtractionProvisionalPhase::extracting;
        input.extraction.requestUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        input.extraction.uploader = QStringLiteral("Rick Astley");
        for (const bool dark : {false, true}) {
            m_model->setInput(input, {}, {13});
            QVERIFY(show(1248, dark));
            // A list view makes items for the rows near its viewport, so fewer than the thirteen
            // downloads may exist. Eight is enough to know that the layout has filled the window.
            QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= 8, 5000);
            shoot(dark ? QStringLiteral("rows-dark-1280") : QStringLiteral("rows-light-1280"));
        }
    }

    void statusLaneMovesAtNineHundredEighty()
    {
        DownloadListAssemblyInput input;
        // Takes the rows from downloading to failed, ids 3 to 10. The test reads the first row
        // found and does not depend on its status.
        input.downloads = everyStatus().mid(2, 8);
        m_model->setInput(input, {}, {});
        for (const int content : {979, 980}) {
            // The row's content is the list width less the scroll bar lane and the row's insets.
            QVERIFY(show(content + 10 + 24, false));
            QTRY_VERIFY_WITH_TIMEOUT(!rows().isEmpty(), 5000);
            // The widths stand on both sides of the limit. With 979 the list is 1013 wide and the
            // row must be narrow; with 980 it is 1014 wide and the row must not be, so 980 itself
            // belongs to the wide layout.
            QCOMPARE(rows().first()->property("narrow").toBool(), content < 980);
            shoot(QStringLiteral("rows-content-%1").arg(content));
        }
    }

    void primaryButtonFitsItsLabel_data()
    {
        // Arabic also turns the layout from right to left, which is why the check looks at both
        // ends of the label and not just its right one.
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("ru") << QStringLiteral("ru");
        QTest::newRow("de") << QStringLiteral("de");
    }
    // Every row's primary button holds its whole label inside its frame.
    void primaryButtonFitsItsLabel()
    {
        QFETCH(QString, language);
        // The language changes before the window is made, so the labels are laid out in it from
        // the start.
        waitTask(m_translations->setLanguage(language));
        DownloadListAssemblyInput input;
        input.downloads = everyStatus();
        m_model->setInput(input, {}, {});
        QVERIFY(show(1248, false));
        QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= 8, 5000);
        int checked = 0;
        // Goes by the ids of the data, not by the items found, because the button and its label
        // carry the id in their names. Calling everyStatus again gives the same ids.
        for (const DownloadEntity& d : everyStatus()) {
            const QString id = QString::number(d.id);
            QQuickItem* button = findItem(m_view->contentItem(), QStringLiteral("download_primary_action_button_") + id);
            // A row outside the created range, or one whose button is hidden, has nothing to
            // measure. The count after the loop keeps the test from passing when too many are
            // skipped.
            if (!button || !button->isVisible())
                continue;
            QQuickItem* label = findItem(button, QStringLiteral("download_primary_action_label_") + id);
            QVERIFY(label);
            const QString text = label->property("text").toString();
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(text));
            // The label's right end in the button's own coordinates. A label 84 wide that starts
            // at 8 in a button 100 wide ends at 92 and fits; starting at 20 it would end at 104
            // and fail.
            const qreal end = label->mapToItem(button, QPointF(label->width(), 0)).x();
            QVERIFY2(label->mapToItem(button, QPointF()).x() >= 0 && end <= button->width(), qPrintable(text));
            // A label squeezed below its natural width may still lie inside the frame, so the
            // width is compared too. Half a pixel allows for rounding.
            QVERIFY2(label->width() >= label->property("implicitWidth").toReal() - 0.5, qPrintable(text));
            ++checked;
        }
        QVERIFY(checked >= 4);
        shoot(QStringLiteral("rows-") + language);
        // The translation service is shared by the tests, so the language goes back to English for
        // those that follow.
        waitTask(m_translations->setLanguage(QStringLiteral("en")));
    }

    // A stalled transfer and a stalled encode, as rows and as grid cards;
    // the line's restart reaches the command, keep waiting the watchdog.
    void stallLineLightAndDark()
    {
        DownloadListAssemblyInput input;
        // Gives ids 3, 4 and 5: running, post-processing and merging. The first is stalled as a
        // transfer, the second as an encode, and the third has no stall.
        input.downloads = everyStatus().mid(2, 3);
        const qint64 transfer = input.downloads[0].id;
        const qint64 encode = input.downloads[1].id;
        m_model->setInput(input, {}, {});
        m_model->setStalls({{transfer, DownloadStall{transfer, StallPhase::download, 14}},
                            {encode, DownloadStall{encode, StallPhase::encode, 10}}});
        // Restart is enabled for the transfer alone, which is why the encode's restart button is
        // expected to be hidden further down.
        m_model->setStallRestartSupported(transfer, true);
        QList<qint64> keptWaiting;
        auto deps = fakeListDeps(m_model, m_target);
        // The callback holds a reference to a local list, so the controller built from these
        // dependencies must be gone before this method returns.
        deps.keepWaitingOnStall = [&keptWaiting](qint64 id) { keptWaiting << id; };
        // The shared controller is kept aside, not destroyed, because the later tests use it
        // again.
        auto previous = std::exchange(m_controller, std::make_unique<DownloadListController>(deps));
        for (const bool dark : {false, true}) {
            for (const QString& mode : {QStringLiteral("list"), QStringLiteral("grid")}) {
                QVERIFY(show(1248, dark));
                m_view->rootObject()->setProperty("viewMode", mode);
                QQuickItem* line = nullptr;
                // The lookup is part of the condition and is repeated at each try, since the
                // line's item appears some time after the view mode changes. A height above zero
                // means it has been laid out.
                QTRY_VERIFY_WITH_TIMEOUT((line = findItem(m_view->contentItem(),
                                                          QStringLiteral("download_stall_line_%1").arg(transfer))) &&
                                             line->height() > 0,
                                         5000);
                shoot(QStringLiteral("stall-%1-%2").arg(mode, dark ? QStringLiteral("dark") : QStringLiteral("light")));
            }
        }
        // The loops end with the dark grid, so the clicks below go to cards and not to rows.
        QQuickItem* restart = findItem(m_view->contentItem(), QStringLiteral("download_stall_restart_%1").arg(transfer));
        QVERIFY(restart && restart->isVisible());
        QVERIFY(!findItem(m_view->contentItem(), QStringLiteral("download_stall_restart_%1").arg(encode))->isVisible());
        // Drops what earlier steps recorded, so the comparison sees the command of this click and
        // nothing else.
        m_target->calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          restart->mapToScene(QPointF(restart->width() / 2, restart->height() / 2)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(m_target->calls, QStringList{QStringLiteral("restart %1").arg(transfer)}, 5000);
        QQuickItem* keep = findItem(m_view->contentItem(), QStringLiteral("download_stall_keep_%1").arg(encode));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          keep->mapToScene(QPointF(keep->width() / 2, keep->height() / 2)).toPoint());
        // The callback is expected to have run by the time the click returns. The list must hold
        // the encode's id, 4, exactly once.
        QCOMPARE(keptWaiting, QList<qint64>{encode});
        // The order counts: the scene holds a raw pointer to the test's controller, so the window
        // goes before the assignment below destroys that controller.
        m_view.reset();
        m_controller = std::move(previous);
        // The model outlives this test, so its stalls are cleared or the next test's rows with the
        // same ids would show them.
        m_model->setStalls({});
    }

    // A press on a finished clip's thumbnail plays it and nothing else: the
    // row under the thumbnail does not take the same press as a tap of its
    // own, which would start a second player beside the first.
    void thumbnailPressIsNotARowTap()
    {
        DownloadListAssemblyInput input;
        input.downloads = {download(7)};
        m_model->setInput(input, {}, {});
        QVERIFY(show(1248, false));
        QQuickItem* row = nullptr;
        QQuickItem* thumbnail = nullptr;
        // Waiting for canOpenFromThumbnail matters because before that a press on the thumbnail
        // need not mean play, and the test would measure the wrong thing.
        QTRY_VERIFY_WITH_TIMEOUT((row = findItem(m_view->contentItem(), QStringLiteral("download_row_surface_7"))) &&
                                     (thumbnail = findItem(m_view->contentItem(), QStringLiteral("download_thumbnail_7"))) &&
                                     thumbnail->width() > 0 && row->property("canOpenFromThumbnail").toBool(),
                                 5000);
        // The row's signals are looked up by text at run time, as they belong to an item the test
        // knows just as a QQuickItem. The spies start before the click, so no emission is missed.
        QSignalSpy tapped(row, SIGNAL(tapped()));
        QSignalSpy played(row, SIGNAL(openFromThumbnail()));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          thumbnail->mapToScene(QPointF(thumbnail->width() / 2, thumbnail->height() / 2)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(played.count(), 1, 5000);
        // Read after the play signal has arrived, when the press has been handled; read earlier, a
        // zero would prove nothing.
        QCOMPARE(tapped.count(), 0);
        // The rest of the row is still a tap of the row.
        QQuickItem* title = findItem(m_view->contentItem(), QStringLiteral("download_row_title_7"));
        QVERIFY(title);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(tapped.count(), 1, 5000);
        // The second click must add a tap without playing again, so the play count stays at 1.
        QCOMPARE(played.count(), 1);
        m_view.reset();
    }

    // Picks on rows land in the host's batch selection, in pick order, and
    // what the host changes there shows on the rows of every list it hosts.
    void picksReachTheHostSelection() {
        DownloadListAssemblyInput input;
        // Gives paused, completed, failed and cancelled, ids 8 to 11. "first" is 8 and "second" is
        // 10, so picking 10 before 8 tells pick order from row order.
        input.downloads = everyStatus().mid(7, 4);
        m_model->setInput(input, {}, {});
        const qint64 first = input.downloads[0].id;
        const qint64 second = input.downloads[2].id;
        // One selection object shared by both controllers stands for the host's. A pick through
        // either is expected to show in the other.
        const auto picked = std::make_shared<PickedIds>();
        auto previous = std::exchange(
            m_controller, std::make_unique<DownloadListController>(fakeListDeps(m_model, m_target, picked)));
        // A second list of the same host, as the TikTok post view's.
        DownloadListController post(
            fakeListDeps(std::make_shared<DownloadListItemModel>(), m_target, picked));
        // The second controller has an empty model of its own, so whatever it reports about the
        // selection can come from the shared object alone.
        QSignalSpy postHeard(&post, &DownloadListController::selectionChanged);
        QVERIFY(show(1248, false));
        QTRY_VERIFY_WITH_TIMEOUT(rows().size() == 4, 5000);
        const auto row = [this](qint64 id) {
            return findItem(m_view->contentItem(), QStringLiteral("download_row_surface_%1").arg(id));
        };
        const auto click = [this](QQuickItem* item) {
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };

        click(findItem(m_view->contentItem(), QStringLiteral("download_selection_lane_%1").arg(second)));
        // The pick must be in the host's state at once, while the row's look is given time, as
        // bindings and layout follow later.
        QCOMPARE(picked->state(), QList<qint64>{second});
        QTRY_VERIFY(row(second)->property("selected").toBool());
        // One pick puts the other rows into selection mode as well, which changes what a tap on
        // them does.
        QVERIFY(row(first)->property("selectionMode").toBool());
        // In selection mode a tap on a row picks it too.
        click(findItem(m_view->contentItem(), QStringLiteral("download_row_title_%1").arg(first)));
        // The state is 10, 8: the order of the clicks, not the order of the rows.
        QCOMPARE(picked->state(), (QList<qint64>{second, first}));
        QCOMPARE(post.selectionCount(), 2);
        QVERIFY(post.isSelected(first));
        // One notice for each of the two picks. More would mean that a single change is announced
        // twice.
        QCOMPARE(postHeard.count(), 2);
        shoot(QStringLiteral("rows-picked"));

        // The host's batch bar dealt with one of them.
        picked->set({first});
        QTRY_VERIFY(!row(second)->property("selected").toBool());
        QVERIFY(row(first)->property("selected").toBool());
        // Escape in the list clears the host's selection.
        QVERIFY(m_controller->handleKey(Qt::Key_Escape, false, nullptr));
        QVERIFY(picked->state().isEmpty());
        QTRY_VERIFY(!row(first)->property("selectionMode").toBool());

        // A select-all written as a set keeps the earlier picks in their place.
        picked->set({second});
        // 10 is already picked and keeps its place in front although it comes second in the
        // argument; 8 and 9 follow, giving 10, 8, 9.
        post.setSelection({first, second, input.downloads[1].id});
        QCOMPARE(picked->state(), (QList<qint64>{second, first, input.downloads[1].id}));
        // The scene points at the test's controller, so the window is dropped before the shared
        // controller takes its place.
        m_view.reset();
        m_controller = std::move(previous);
    }

    // The row's menu runs a picked entry on that row's download.
    void contextMenuEntryRunsOnItsRow()
    {
        DownloadListAssemblyInput input;
        input.downloads = everyStatus().mid(2, 1);
        const qint64 id = input.downloads.first().id;
        m_model->setInput(input, {}, {});
        QVERIFY(show(1248, false));
        QTRY_VERIFY_WITH_TIMEOUT(!rows().isEmpty(), 5000);

        QObject* menu = nullptr;
        // The menu is found by the signature of its method, since no object name is relied on. The
        // text must match the normalised form exactly: four QVariant arguments without spaces.
        for (QObject* candidate : m_view->rootObject()->findChildren<QObject*>()) {
            if (candidate->metaObject()->indexOfMethod("openFor(QVariant,QVariant,QVariant,QVariant)") >= 0)
                menu = candidate;
        }
        QVERIFY(menu);
        QString pauseKey;
        // The entry's key is also the object name of its item in the menu, so the test asks the
        // controller for it instead of writing it out.
        for (const CardMenuItem& entry : m_controller->menu(0)) {
            if (entry.name == QStringLiteral("pause"))
                pauseKey = entry.key;
        }
        QVERIFY(!pauseKey.isEmpty());

        // Untyped parameters of a QML function are QVariants to the meta-object system, so each
        // argument is wrapped; plain ints would not match and the call would fail. The values are
        // the row's index, the row item and a point in it.
        QVERIFY(QMetaObject::invokeMethod(menu, "openFor", Q_ARG(QVariant, 0),
                                          Q_ARG(QVariant, QVariant::fromValue<QObject*>(rows().first())),
                                          Q_ARG(QVariant, 10), Q_ARG(QVariant, 10)));
        QQuickItem* pause = nullptr;
        // "opened" turns true when the opening transition has finished. A click before that could
        // land beside an entry that is still moving.
        QTRY_VERIFY_WITH_TIMEOUT((pause = findItem(m_view->contentItem(), pauseKey)) && pause->isVisible() &&
                                     pause->height() > 0 && menu->property("opened").toBool(),
                                 5000);
        shoot(QStringLiteral("row-menu"));
        m_target->calls.clear();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          pause->mapToScene(QPointF(pause->width() / 2, pause->height() / 2)).toPoint());
        // The command must carry the row's download id, 3, and not the row index 0 that the menu
        // was opened with.
        QTRY_COMPARE_WITH_TIMEOUT(m_target->calls, QStringList{QStringLiteral("pause %1").arg(id)}, 5000);
    }

    // The row's "More" menu opens inside the window, whichever side the
    // button is on, its submenus too.
    void moreMenuStaysInTheWindow_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void moreMenuStaysInTheWindow()
    {
        QFETCH(bool, rtl);
        DownloadListAssemblyInput input;
        input.downloads = everyStatus().mid(2, 1);
        const qint64 id = input.downloads.first().id;
        m_model->setInput(input, {}, {});
        QVERIFY(show(1248, false));
        // The direction changes in the shown scene, so the button moves to the other side before
        // it is looked up and clicked.
        m_view->rootObject()->setProperty("rtl", rtl);
        QQuickItem* more = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (more = findItem(m_view->contentItem(), QStringLiteral("download_more_action_button_%1").arg(id))) &&
                more->isVisible(),
            5000);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
        // Clear of the window's edges, so that its own edge shows.
        const int margin = Theme::popupMargin();
        // The window's area shrunk by the margin on all sides: with a margin of 8, a window 1000
        // wide allows menus from x 8 to x 992. Touching that border still counts as inside.
        const QRectF inside = QRectF(QPointF(0, 0), m_view->size()).adjusted(margin, margin, -margin, -margin);
        // The macros return from this lambda and not from the test, so the caller asks
        // currentTestFailed before it relies on a popup being there.
        const auto checkInside = [&](int expected) {
            QList<QQuickItem*> popups;
            QTRY_COMPARE_WITH_TIMEOUT((popups = openPopups()).size(), expected, 5000);
            for (QQuickItem* popup : popups) {
                // Position and size are taken in scene coordinates, so the menu's parent and any
                // scaling are accounted for.
                const QRectF shown = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
                QVERIFY2(inside.contains(shown), qPrintable(QStringLiteral("a menu at %1,%2 %3x%4 leaves the window")
                                                                .arg(shown.x())
                                                                .arg(shown.y())
                                                                .arg(shown.width())
                                                                .arg(shown.height())));
            }
        };
        checkInside(1);
        if (QTest::currentTestFailed())
            return;
        // A group's submenu opens beside the menu, inside the window too.
        QQuickItem* group = nullptr;
        // A std::function, because the lambda has to call itself. The first visible item with a
        // submenu is kept; the walk goes on after that but changes nothing.
        const std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
            if (!group && item->isVisible() && item->property("subMenu").value<QObject*>())
                group = item;
            for (QQuickItem* child : item->childItems())
                look(child);
        };
        look(openPopups().first());
        QVERIFY(group);
        // The keys open the group's submenu, as they would for a person.
        QObject* menu = openPopups().first()->parent();
        for (int index = 0; index < menu->property("count").toInt(); ++index) {
            QQuickItem* item = nullptr;
            QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index)));
            // The key acts on the current entry, so the menu's index has to point at the group
            // before the key is sent.
            if (item == group)
                menu->setProperty("currentIndex", index);
        }
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        // The first menu stays open beside its submenu, so two popups are expected and both must
        // lie inside.
        checkInside(2);
        shoot(rtl ? QStringLiteral("row-more-menu-rtl") : QStringLiteral("row-more-menu"));
        // One Escape closes the submenu and the next the menu. The wait below confirms that
        // nothing stays open.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(openPopups().isEmpty(), 5000);
    }

    // A row the list reuses for another download shows that download's
    // state rail and progress at once; a change of a shown row still fades
    // the rail and eases the bar.
    void stateFadesOnlyOnALiveChange()
    {
        const QList<DownloadStatus> statuses = {DownloadStatus::paused, DownloadStatus::cancelled,
                                                DownloadStatus::converting};
        QList<DownloadEntity> shown;
        // Ids run from 90 down, so the row at index i shows id 90 - i. The status follows id % 3:
        // 0 is paused, 1 cancelled, 2 converting, so neighbouring rows differ and a leftover
        // colour would be noticed.
        for (qint64 id = 90; id > 0; --id) {
            DownloadEntity d = download(id, statuses[id % statuses.size()], QStringLiteral("Clip %1.mp4").arg(id));
            d.totalBytes = 100;
            // With a total of 100, a download's progress in percent equals its id.
            d.downloadedBytes = id;
            shown << d;
        }
        DownloadListAssemblyInput input;
        QQuickItem* scroller = showRows(input, shown);
        QVERIFY(scroller);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->contentItem(), QStringLiteral("download_state_rail_90")), 5000);
        const auto railColour = [&](qint64 id) {
            // The expected colour is the model's status colour at an opacity of 0.85. It is
            // compared as 8-bit channels, where 0.85 becomes 217.
            const QColor status = m_model->index(int(90 - id), 0).data(DownloadListItemModel::StatusColorRole).value<QColor>();
            return QColor::fromRgbF(status.redF(), status.greenF(), status.blueF(), 0.85f);
        };
        const auto railOf = [&](qint64 id) {
            return findItem(m_view->contentItem(), QStringLiteral("download_state_rail_%1").arg(id));
        };
        const auto barOf = [&](qint64 id) {
            return findItem(m_view->contentItem(), QStringLiteral("download_progress_bar_%1").arg(id));
        };

        int barsSeen = 0;
        // The jumps are longer than a screen, so rows are handed to other downloads. Tops 20, 45
        // and 70 put ids 70, 45 and 20 first; the 0 in the call aligns that row with the start of
        // the view.
        for (const int top : {20, 45, 70}) {
            QVERIFY(QMetaObject::invokeMethod(scroller, "positionViewAtIndex", Q_ARG(int, top), Q_ARG(int, 0)));
            const qint64 id = 90 - top;
            QTRY_VERIFY_WITH_TIMEOUT(railOf(id), 5000);
            for (qint64 shownId = id; shownId > id - 5; --shownId) {
                QQuickItem* rail = railOf(shownId);
                QVERIFY(rail);
                // Compared without waiting on purpose: a rail still fading from the previous
                // download would show a colour in between and fail here.
                QCOMPARE(rail->property("color").value<QColor>().rgba(), railColour(shownId).rgba());
                QQuickItem* bar = barOf(shownId);
                QVERIFY(bar);
                // Not all statuses show their bar, so hidden ones are passed over; the count below
                // makes sure that enough were really compared.
                if (!bar->isVisible())
                    continue;
                ++barsSeen;
                // For id 70 the bar must stand at 0.7 at once, not on its way there from the
                // previous download's value.
                QCOMPARE(bar->property("shown").toDouble(), double(shownId) / 100);
            }
        }
        QVERIFY(barsSeen >= 3);

        // Row 72 is paused at 18 %: its bar goes to 80 %, then its rail
        // turns to cancelled.
        const int liveAt = 72;
        // The row at index 72 has id 18, and 18 % 3 is 0, hence paused and at 18 of 100 bytes.
        const qint64 live = 90 - liveAt;
        QVERIFY(input.downloads[liveAt].status == DownloadStatus::paused);
        DownloadEntity moved = input.downloads[liveAt];
        moved.downloadedBytes = 80;
        input.downloads.replace(liveAt, moved);
        m_model->setInput(input, {}, {});
        QQuickItem* bar = barOf(live);
        QVERIFY(bar);
        // Read straight after the change: a bar already at 0.8 would have jumped instead of
        // easing. The next line gives it time to arrive.
        QVERIFY(bar->property("shown").toDouble() < 0.8);
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("shown").toDouble(), 0.8, 5000);

        // Taken from the model before the status changes, because railColour afterwards returns
        // the new colour.
        const QColor before = railColour(live);
        moved.status = DownloadStatus::cancelled;
        input.downloads.replace(liveAt, moved);
        m_model->setInput(input, {}, {});
        QVERIFY(railColour(live) != before);
        QQuickItem* rail = railOf(live);
        QVERIFY(rail);
        // The model already has the new colour while the rail must still show the old one, which
        // proves that a fade lies between. The last check waits for its end.
        QCOMPARE(rail->property("color").value<QColor>().rgba(), before.rgba());
        QTRY_COMPARE_WITH_TIMEOUT(rail->property("color").value<QColor>().rgba(), railColour(live).rgba(), 5000);
    }

    // Work in progress spins; once nothing of a spinner is on screen (its
    // row gone to the pool when the work ended, or held in the cache above
    // the viewport) the idle window draws no frame.
    void idleListDrawsNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("scrolledPast");
        QTest::newRow("rows, the work ended") << QStringLiteral("list") << false;
        QTest::newRow("rows, scrolled past") << QStringLiteral("list") << true;
        QTest::newRow("grid, the work ended") << QStringLiteral("grid") << false;
        QTest::newRow("grid, scrolled past") << QStringLiteral("grid") << true;
    }
    void idleListDrawsNothing()
    {
        QFETCH(QString, mode);
        QFETCH(bool, scrolledPast);
        DownloadListAssemblyInput input;
        // Few rows when the work ends, so no row coming into view takes the
        // pooled slot and its spinner from the pool.
        QList<DownloadEntity> rows;
        // Sixty finished rows give room to scroll the spinners away, while four fit beside them
        // when the work is to end.
        for (qint64 id = scrolledPast ? 60 : 4; id > 0; --id)
            rows << download(id, DownloadStatus::completed, QStringLiteral("Clip %1.mp4").arg(id));
        DownloadEntity running = download(61, DownloadStatus::downloading, QStringLiteral("Live.mp4"));
        running.totalBytes = 0; // no size known yet: the ring spins
        rows.prepend(running);
        input.downloads = rows;
        input.includeProvisionalWork = true;
        input.extraction.phase = ExtractionProvisionalPhase::extracting;
        input.extraction.requestUrl = QStringLiteral("http://127.0.0.1/clip.mp4");
        m_model->setInput(input, {}, {});
        QVERIFY(show(1248, false));
        m_view->rootObject()->setProperty("viewMode", mode);
        // Confirms first that something moves. Without this, the final check would also pass for a
        // scene whose spinners never turned.
        QVERIFY2(waitForDrawing(m_view.get()), "the spinners do not move");
        if (!scrolledPast)
            shoot(QStringLiteral("spinners-") + mode);

        if (scrolledPast) {
            auto* list = m_view->rootObject()->findChild<QQuickItem*>(QStringLiteral("hosted_list"));
            QVERIFY(list);
            // The component holds a separate scrolling view for each mode, so the property name
            // follows the mode.
            auto* scroller = list->property(mode == QStringLiteral("grid") ? "grid" : "list").value<QQuickItem*>();
            // A row or a line of cards past the spinners: they wait in the cache.
            const int past = mode == QStringLiteral("grid") ? 5 : 3;
            QVERIFY(QMetaObject::invokeMethod(scroller, "positionViewAtIndex", Q_ARG(int, past), Q_ARG(int, 0)));
        } else {
            // Entry 0 is the running download put in front above. With it and the provisional work
            // gone, four finished rows remain.
            input.downloads.remove(0);
            input.includeProvisionalWork = false;
            input.extraction = {};
            m_model->setInput(input, {}, {});
        }
        QVERIFY2(waitForStillWindow(m_view.get()), "the idle window keeps drawing");
    }

    // The held results arrive as rows above the top one: the row the user
    // looked at stays where it was on screen, and the button is gone.
    void appliedResultsKeepTheTopRowInPlace_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("arriving");
        QTest::newRow("rows") << QStringLiteral("list") << 3;
        // A whole line of five cards, so the cards below keep their columns.
        QTest::newRow("grid") << QStringLiteral("grid") << 5;
    }
    void appliedResultsKeepTheTopRowInPlace()
    {
        QFETCH(QString, mode);
        QFETCH(int, arriving);
        QList<DownloadEntity> shown;
        // Sixty downloads, ids 200 to 141, so index 24 is id 176, the row the test watches.
        for (qint64 id = 200; id > 140; --id)
            shown << download(id, DownloadStatus::completed, QStringLiteral("Clip %1.mp4").arg(id));
        DownloadListAssemblyInput input;
        input.downloads = shown;
        m_model->setInput(input, {}, {});
        QVERIFY(show(1248, false));
        m_view->rootObject()->setProperty("viewMode", mode);
        auto* list = m_view->rootObject()->findChild<QQuickItem*>(QStringLiteral("hosted_list"));
        QVERIFY(list);
        QQuickItem* refresh = findItem(m_view->contentItem(), QStringLiteral("download_history_results_updated"));
        QVERIFY(refresh);
        // Pending results alone must not show the button; it also needs someone who applies them.
        // The two properties are set one after the other to see both states.
        list->setProperty("hasPendingResults", true);
        QVERIFY(!refresh->isVisible()); // nothing offers to apply them
        list->setProperty("appliesPendingResults", true);
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isVisible(), 5000);

        auto* scroller = list->property(mode == QStringLiteral("grid") ? "grid" : "list").value<QQuickItem*>();
        QVERIFY(QMetaObject::invokeMethod(scroller, "positionViewAtIndex", Q_ARG(int, 24), Q_ARG(int, 0)));
        const QString anchorName = mode == QStringLiteral("grid") ? QStringLiteral("download_grid_176")
                                                                   : QStringLiteral("download_row_surface_176");
        QQuickItem* anchor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((anchor = findItem(m_view->contentItem(), anchorName)) && anchor->isVisible(), 5000);
        const qreal before = anchor->mapToScene({0, 0}).y();
        // Makes sure that the watched row really is at the top of the view; below the top, a held
        // position would say less about what the user was looking at.
        QVERIFY(before < scroller->mapToScene({0, 0}).y() + 40); // the top row

        shoot(QStringLiteral("refresh-offered-") + mode);
        QSignalSpy asked(list, SIGNAL(applyPendingResults()));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          refresh->mapToScene(QPointF(refresh->width() / 2, refresh->height() / 2)).toPoint());
        // The component merely asks for the results. The test plays the owner: it clears the
        // pending flag and hands the new rows to the model.
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 5000);
        list->setProperty("hasPendingResults", false);
        QList<DownloadEntity> rows = input.downloads.toList();
        // Adds ids above 200 in front, three for the list and five for the grid. The watched
        // download moves from index 24 to 27 or 29, so an unchanged position on screen means that
        // the view scrolled along.
        for (qint64 id = 200 + arriving; id > 200; --id)
            rows.prepend(download(id, DownloadStatus::completed, QStringLiteral("Clip %1.mp4").arg(id)));
        input.downloads = rows;
        m_model->setInput(input, {}, {});
        // Looked up again rather than reusing the old pointer, since the change of rows may have
        // given the download another item.
        QTRY_VERIFY_WITH_TIMEOUT((anchor = findItem(m_view->contentItem(), anchorName)) && anchor->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(anchor->mapToScene({0, 0}).y() - before) < 0.5, 5000);
        QVERIFY(!refresh->isVisible());
        shoot(QStringLiteral("refresh-kept-") + mode);
    }

    // A search over a long list changes many runs: no reset, a view at its
    // top stays there, and a view scrolled down keeps its top row in place,
    // the very item that showed it.
    void aSearchOfManyRunsKeepsTheTopRowInPlace()
    {
        QList<DownloadEntity> all;
        for (qint64 id = 400; id > 0; --id)
            all << download(id, DownloadStatus::completed, QStringLiteral("Clip %1.mp4").arg(id));
        DownloadListAssemblyInput input;
        QQuickItem* scroller = showRows(input, all);
        QVERIFY(scroller);
        // Watches for a model reset, which would make the view rebuild its items and lose its
        // place.
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        // Filters the full set each time, not the last result, so a search can also bring rows
        // back.
        const auto search = [&](const auto& keep) {
            QList<DownloadEntity> kept;
            for (const DownloadEntity& d : all) {
                if (keep(d.id))
                    kept << d;
            }
            input.downloads = kept;
            m_model->setInput(input, {}, {});
        };
        // At the top: the top row after the search, whichever it is.
        search([](qint64 id) { return id % 2 == 1; });
        // The top is originY and not 0, because a list view may shift its origin when rows come or
        // go above the visible ones.
        QTRY_COMPARE_WITH_TIMEOUT(scroller->property("contentY").toReal(), scroller->property("originY").toReal(), 5000);
        search([](qint64) { return true; });

        // Index 150 is id 250, as the ids run down from 400.
        QVERIFY(QMetaObject::invokeMethod(scroller, "positionViewAtIndex", Q_ARG(int, 150), Q_ARG(int, 0)));
        const QString anchorName = QStringLiteral("download_row_surface_250");
        QQuickItem* anchor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((anchor = findItem(m_view->contentItem(), anchorName)) && anchor->isVisible(), 5000);
        const qreal before = anchor->mapToScene({0, 0}).y();
        const QQuickItem* shown = anchor;
        // Every other row above it goes.
        search([](qint64 id) { return id <= 250 || id % 2 == 0; });
        QTRY_VERIFY_WITH_TIMEOUT((anchor = findItem(m_view->contentItem(), anchorName)) && anchor->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(anchor->mapToScene({0, 0}).y() - before) < 0.5, 5000);
        // The same item must still show the download. An equal position alone could also come from
        // a new item placed there.
        QCOMPARE(anchor, shown);
        QCOMPARE(resets.count(), 0);
        shoot(QStringLiteral("search-keeps-top-row"));
    }

    // A search key over a long list hands rows in sight that it replaces
    // to the downloads replacing them: every row in sight shows its own
    // download whole and picked as the host's selection says, some in items
    // that showed another before; a view scrolled down keeps its top row in
    // place, the very item that showed it.
    void aSearchShowsNewRowsInTheItemsItReplaces_data()
    {
        // Both ids are even and neither is a multiple of 3, so neither search below would keep
        // them; the helper keeps the top row explicitly in both.
        QTest::addColumn<qint64>("topId");
        QTest::newRow("at the top") << qint64(400);
        QTest::newRow("scrolled down") << qint64(250);
    }
    void aSearchShowsNewRowsInTheItemsItReplaces()
    {
        QFETCH(qint64, topId);
        QList<DownloadEntity> all;
        for (qint64 id = 400; id > 0; --id)
            all << download(id, DownloadStatus::completed, QStringLiteral("Clip %1.mp4").arg(id));
        const auto picked = std::make_shared<PickedIds>();
        auto previous = std::exchange(
            m_controller, std::make_unique<DownloadListController>(fakeListDeps(m_model, m_target, picked)));
        // Runs on an early return after a failed check too. The window goes before the controller
        // it points at, and then the shared controller returns.
        const auto cleanup = qScopeGuard([&] {
            m_view.reset();
            m_controller = std::move(previous);
        });
        DownloadListAssemblyInput input;
        const auto matching = [&](auto keep) {
            QList<DownloadEntity> kept;
            for (const DownloadEntity& d : all) {
                if (d.id == topId || keep(d.id))
                    kept << d;
            }
            return kept;
        };
        // Starts with the odd ids and the top one. For 250 that puts 75 rows above it; for 400 it
        // is the first row.
        QQuickItem* scroller = showRows(input, matching([](qint64 id) { return id % 2 == 1; }));
        QVERIFY(scroller);
        QList<qint64> picks;
        for (qint64 id = topId - 1; id > topId - 16; --id) {
            // Two of four neighbouring ids are picked: below 400 that is 397 and 396, then 393 and
            // 392. 396 is not listed yet but is a multiple of 3, so it has to arrive already
            // selected.
            if (id % 4 < 2)
                picks << id;
        }
        picked->set(picks);
        const int topRow = m_model->indexOfIdentity(QStringLiteral("download_%1").arg(topId));
        QVERIFY(QMetaObject::invokeMethod(scroller, "positionViewAtIndex", Q_ARG(int, topRow), Q_ARG(int, 0)));
        const QString anchorName = QStringLiteral("download_row_surface_%1").arg(topId);
        QQuickItem* anchor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((anchor = findItem(m_view->contentItem(), anchorName)) && anchor->isVisible(), 5000);
        const qreal before = anchor->mapToScene({0, 0}).y();
        const QQuickItem* shown = anchor;
        // Remembers which download an item showed before the search, so a handover can be
        // recognised by the changed name of the same item.
        QHash<QQuickItem*, QString> showed;
        for (QQuickItem* row : rows())
            showed.insert(row, row->objectName());

        // Few odd ids are multiples of 3, so most rows around the kept one are replaced: 399
        // stays, while 397 and 395 give way to ids such as 396 and 390.
        input.downloads = matching([](qint64 id) { return id % 3 == 0; });
        m_model->setInput(input, {}, {});
        QTRY_VERIFY_WITH_TIMEOUT((anchor = findItem(m_view->contentItem(), anchorName)) && anchor->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(anchor->mapToScene({0, 0}).y() - before) < 0.5, 5000);
        QCOMPARE(anchor, shown);
        const qreal viewTop = scroller->mapToScene({0, 0}).y();
        const qreal viewBottom = viewTop + scroller->height();
        // A row counts when its slot is not in the pool, it is visible and at least part of it
        // lies in the viewport. Pooled items keep their old download and would fail the checks
        // below without being seen.
        const auto rowsInSight = [&] {
            QList<QQuickItem*> out;
            for (QQuickItem* row : rows()) {
                // The row's slot in the list, unless it waits in the pool.
                const QQuickItem* slot = row->parentItem() ? row->parentItem()->parentItem() : nullptr;
                const qreal y = row->mapToScene({0, 0}).y();
                if (slot && !slot->property("pooled").toBool() && row->isVisible() && y + row->height() > viewTop &&
                    y < viewBottom)
                    out << row;
            }
            return out;
        };
        const auto idOf = [](QQuickItem* row) { return row->property("downloadId").toLongLong(); };
        // Once the view laid the rows out, it shows only listed downloads.
        const auto allListed = [&] {
            const QList<QQuickItem*> shownRows = rowsInSight();
            return std::all_of(shownRows.cbegin(), shownRows.cend(), [&](QQuickItem* row) {
                return m_model->indexOfIdentity(QStringLiteral("download_%1").arg(idOf(row))) >= 0;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allListed(), 5000);
        int inSight = 0;
        int handedOver = 0;
        for (QQuickItem* row : rowsInSight()) {
            ++inSight;
            const qint64 id = idOf(row);
            // The id, the name, the title and the selection are compared separately, so a row that
            // took over just part of the new download is caught.
            QCOMPARE(row->objectName(), QStringLiteral("download_row_surface_%1").arg(id));
            const int at = m_model->indexOfIdentity(QStringLiteral("download_%1").arg(id));
            QVERIFY2(at >= 0, qPrintable(row->objectName()));
            QCOMPARE(row->property("title").toString(),
                     m_model->data(m_model->index(at), DownloadListItemModel::TitleRole).toString());
            QCOMPARE(row->property("selected").toBool(), picks.contains(id));
            // Adds one when an item that existed before the search now carries another download's
            // name. New items and items that kept their download add nothing.
            handedOver += showed.contains(row) && showed.value(row) != row->objectName();
        }
        QVERIFY(inSight >= 8);
        // Without a single handover, the checks above would have looked at fresh items and said
        // nothing about reused ones.
        QVERIFY(handedOver > 0);
        shoot(QStringLiteral("search-replaces-in-place-") + QString::number(topId));
    }

    // The list hands a row scrolled out to another download: while that
    // download's thumbnail loads, the row shows nothing of the last one's
    // picture. A shown row whose thumbnail changes address keeps its
    // picture, with no shimmer, until the new one is ready.
    void aReusedRowNeverShowsAnotherRowsPicture()
    {
        QTemporaryDir scratch;
        // Declared before the server, whose handler refers to it, so that it outlives the server.
        test::TestLatch held;
        LocalHttpServer server;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(QColor(0x1D, 0x4E, 0xD8));
        QVERIFY(picture.save(&buffer, "PNG"));
        // The route matches the path without its query, so one handler serves all the numbered
        // addresses while they still differ from each other.
        server.server().Get("/picture.png", [png = png.toStdString()](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        // Blocks the request until the latch opens, which keeps these pictures in the loading
        // state for as long as the test needs.
        server.server().Get("/held.png", [&held, png = png.toStdString()](const httplib::Request&, httplib::Response& res) {
            held.wait();
            res.set_content(png, "image/png");
        });
        server.start();
        // Opens the latch on any way out, before the server declared above is destroyed. A failed
        // check would otherwise leave handlers waiting while the server shuts down.
        const auto guard = qScopeGuard([&] { held.open(); });
        LoopbackImageCache images(scratch.filePath(QStringLiteral("images")));

        // The first screens' pictures come at once, the rest are held.
        QList<DownloadEntity> shown;
        for (qint64 id = 90; id > 0; --id) {
            DownloadEntity d = download(id, DownloadStatus::completed, QStringLiteral("Clip %1.mp4").arg(id));
            // Ids 90 to 61 get their picture at once, ids 60 to 1 are held, so the middle of the
            // list has nothing to show yet.
            d.thumbnail = server.baseUrl() + (id > 60 ? QStringLiteral("/picture.png?%1") : QStringLiteral("/held.png?%1")).arg(id);
            shown << d;
        }
        DownloadListAssemblyInput input;
        QQuickItem* scroller = showRows(input, shown);
        QVERIFY(scroller);
        // Looks inside the named thumbnail, because the surface's own name is the same in all
        // rows. Null means that the list has no item for that download now.
        const auto surfaceOf = [&](qint64 id) -> QQuickItem* {
            QQuickItem* thumbnail = findItem(m_view->contentItem(), QStringLiteral("download_thumbnail_%1").arg(id));
            return thumbnail ? findItem(thumbnail, QStringLiteral("cached-image-surface")) : nullptr;
        };
        const auto showsPicture = [&](qint64 id) {
            QQuickItem* surface = surfaceOf(id);
            return surface && surface->property("hasImage").toBool();
        };
        // The six top rows must have their pictures first, or there would be no old picture that
        // could show up in a reused row.
        for (qint64 id = 90; id > 84; --id)
            QTRY_VERIFY_WITH_TIMEOUT(showsPicture(id), 5000);
        // Remembers the surfaces that exist before the jump, to tell reused ones from new ones
        // later.
        QList<QQuickItem*> made;
        collectSurfaces(m_view->contentItem(), made);

        // The same download, its thumbnail moved to another address.
        const int movedAt = 1;
        // Index 1 is id 89, which already shows its picture. The new address is held, so the
        // surface stays between the old picture and the next.
        DownloadEntity moved = input.downloads[movedAt];
        moved.thumbnail = server.baseUrl() + QStringLiteral("/held.png?moved");
        input.downloads.replace(movedAt, moved);
        m_model->setInput(input, {}, {});
        QQuickItem* kept = surfaceOf(moved.id);
        QVERIFY(kept);
        QCOMPARE(kept->property("url").toString(), *moved.thumbnail);
        // Loading and having an image at once is the state wanted here: the old picture stays
        // visible while the new one is fetched.
        QCOMPARE(kept->property("status").toInt(), 2); // Loading
        QVERIFY(kept->property("hasImage").toBool());

        // A jump of more than a page: the rows shown go to the pool first and
        // are handed to the rows of the new place.
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() / 2);
        int reused = 0;
        int checked = 0;
        QTRY_VERIFY_WITH_TIMEOUT(surfaceOf(45) || surfaceOf(44), 5000);
        for (qint64 id = 60; id > 0; --id) {
            QQuickItem* surface = surfaceOf(id);
            // Rows without an item, or with a hidden one, are passed over; the counts after the
            // loop make sure that enough were checked and that some were reused.
            if (!surface || !surface->isVisible())
                continue;
            ++checked;
            QCOMPARE(surface->property("status").toInt(), 2); // Loading
            // The opposite of the moved thumbnail above: here the surface belongs to another
            // download, so keeping its picture while loading would show the wrong one.
            QVERIFY2(!surface->property("hasImage").toBool(), qPrintable(QStringLiteral("row %1").arg(id)));
            reused += made.contains(surface);
        }
        QVERIFY(checked >= 3);
        QVERIFY(reused > 0);
        // Lets the held requests finish and waits for the cache to settle, so no transfer is
        // running when the cache and the server are destroyed.
        held.open();
        QTRY_COMPARE_WITH_TIMEOUT(images.activeDownloads(), 0, 10000);
    }
};

// The class is defined in this source file and uses Q_OBJECT, so its generated meta-object code
// has to be included after it; without that include the test slots could not be found or linked.
KORVEL_TEST_CLASS(DownloadListViewTest);
#include "tst_download_list_view.moc"
