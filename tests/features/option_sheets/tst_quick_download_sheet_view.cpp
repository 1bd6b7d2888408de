/*
 * Drives the quick download sheet offscreen with keys, clicks and direct activations, and checks
 * both what it shows and the DownloadConfig it yields. View tests open the sheet with
 * runQuickDownloadSheet(), keep the returned task while they act on named items, and collect the
 * result with waitTask() once confirm or Escape has ended the sheet. Other tests build
 * QuickDownloadSheetModel directly, without a window, to check folder, text and port rules. One
 * FakeSheetPorts object stands behind all five ports, so its flags steer the sheet and its lists
 * show what the sheet asked for. init() renews that object and the English texts before each test,
 * so no recorded call carries over.
 */
#include "core/config/brand_config.h"
#include "features/option_sheets/presentation/option_sheet_text.h"
#include "features/option_sheets/presentation/quick_download_sheet_model.h"
#include "features/option_sheets/presentation/quick_download_values.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "domain/enum_names.h"
#include "sheet_shots.h"

#include <QQuickView>
#include <QTest>
#include <array>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// Writes the height into both the label and the source token, which the tests rely on: height(360,
// 9'000'000) gives "360p", the end of the row's item name, and "ytdlp:height:360", the value
// expected in the finished config.
Quality height(int h, qint64 size) {
    Quality q;
    q.qualityText = QString::number(h) + QStringLiteral("p");
    q.encryptedUrl = QStringLiteral("ytdlp:height:%1").arg(h);
    q.filesizeBytes = size;
    return q;
}

VideoInfo media() {
    VideoInfo info;
    info.url = QStringLiteral("http://127.0.0.1:8080/master.m3u8");
    // Markup and a right-to-left override in one title: the first would show as bold if the text
    // were treated as rich text, the second would reorder the letters after it.
    info.title = QStringLiteral("<b>Clip</b> \u202Etitle");
    // The length feeds the audio size estimate: audioWithSpaceWarning() expects a size that
    // follows from 240 seconds, so changing it changes that text.
    info.duration = std::chrono::seconds(240);
    // Both sizes exceed the 1 MiB that FakeSheetPorts reports as free. The smaller is shown as
    // 8.58 MB, since 9,000,000 / 1,048,576 is about 8.58.
    info.availableQualities = {height(720, 40'000'000), height(360, 9'000'000)};
    Quality sub;
    sub.qualityText = QStringLiteral("English (en)");
    sub.encryptedUrl = QStringLiteral("ytdlp:subtitle:en");
    sub.mediaType = MediaType::subtitle;
    // The subtitle sits among the qualities as well as in availableSubtitles, yet it gets no row
    // between the video ones: keyboardWalk() lists just the best row, 720p and 360p.
    info.availableQualities << sub;
    info.availableSubtitles = {{QStringLiteral("en"), QStringLiteral("English"), false}};
    return info;
}

// A page that names its one video quality, with no readable height.
VideoInfo bestOnly() {
    // Keeps the title, length and subtitle track of media() and replaces the quality list as a
    // whole.
    VideoInfo info = media();
    Quality best;
    // Long on purpose for aLoneBestRowKeepsToItsLine(), which needs a name that would wrap if the
    // row let it. The label is also the end of the row's item name.
    best.qualityText = QStringLiteral("Best quality: the original file of the source, H.264 High with stereo sound");
    best.size = QStringLiteral("1.24 GB");
    best.encryptedUrl = QStringLiteral("ytdlp:best");
    info.availableQualities = {best};
    return info;
}

// Calls the item's own "activate" method by name, with no mouse or key event, so it doesn't test
// input handling; the tests use click() or QTest::keyClick() for that. invokeMethod() returns
// false when the item has no such method, which fails the check. A failed check returns from this
// helper, not from the calling test.
void activate(QQuickView& view, const QString& name) {
    QQuickItem* target = waitForItem(view, name);
    QVERIFY2(target, qPrintable(name));
    QVERIFY(QMetaObject::invokeMethod(target, "activate"));
}

// The name of the focused item, or of the nearest named item holding it.
QString focusedName(QQuickView& view) {
    // Focus can rest on an unnamed inner item, so the walk goes up through the parents until it
    // meets a name.
    for (QQuickItem* item = view.activeFocusItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            return item->objectName();
    // Empty when nothing has focus or no holder is named. keyboardWalk() then finds no index for
    // it and fails with the list of names walked.
    return QString();
}

// The scene rectangle of `item`.
QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// Every port of the sheet over plain values: a fixed free space, a folder
// dialog that answers one folder, writability as set, and the toasts, the
// remembered presets and the library commits recorded.
class FakeSheetPorts final : public QuickDownloadFolders,
                             public QuickDownloadToasts,
                             public QuickDownloadPresetMemory,
                             public QuickDownloadDevicePlayback,
                             public QuickDownloadLibraryDestination {
public:
    // Errors and warnings land in the same list, so a test sees the text and the number of toasts
    // but not their kind.
    QStringList toasts;
    QList<FormatPresetExtended> remembered;
    bool writable = true;
    // The library's folder loads, and a picked folder is committed, only when set.
    bool loads = false;
    // False means refused, not unrecorded: commit() still adds the folder to `committed`.
    bool commits = false;
    QStringList committed;

    // Exactly 1 MiB, shown as "1.00 MB", whatever folder is asked about. That is less than each
    // size the tests select, so the shortage text can be checked.
    QCoro::Task<std::optional<qint64>> freeBytes(QString) override { co_return qint64(1024 * 1024); }
    QCoro::Task<bool> canWrite(QString) override { co_return writable; }
    // Ignores the starting folder and never plays a cancelled dialog, so each pick leads on to the
    // writability check or the commit.
    QCoro::Task<std::optional<QString>> pickFolder(QString, std::optional<QString>) override {
        co_return QStringLiteral("/picked/folder");
    }
    void showError(const QString& text) override { toasts << text; }
    void showWarning(const QString& text) override { toasts << text; }
    QCoro::Task<> remember(FormatPresetExtended preset) override {
        remembered << preset;
        // Makes the function a coroutine; without a co_return or co_await it would be a plain
        // function that returns no task.
        co_return;
    }
    QCoro::Task<std::optional<DevicePlaybackSupport>> remeasure() override { co_return std::nullopt; }
    // An empty answer stands for a library folder that could not be loaded, the default here.
    // libraryDestinations() sets `loads` to get a folder instead.
    QCoro::Task<std::optional<QString>> load() override {
        if (!loads)
            co_return std::nullopt;
        co_return QStringLiteral("/library/Movies");
    }
    QCoro::Task<bool> commit(QString folder) override {
        // Recorded before the answer, so a refused attempt counts too. libraryDestinations()
        // relies on this when it expects two entries after one refusal and one success.
        committed << folder;
        co_return commits;
    }
};

} // namespace

// The quick download sheet as a person uses it, offscreen.
class QuickDownloadSheetViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;
    // Shared with the sheet through ports(), while the test keeps its own reference to change
    // flags in mid-run and to read the lists after the sheet has closed.
    std::shared_ptr<FakeSheetPorts> m_fake;

    QuickDownloadSheetModel::Deps deps() {
        QuickDownloadSheetModel::Deps d;
        // A folder that differs between machines, so the tests compare against QDir::tempPath()
        // and not a literal path.
        d.context.downloadPath = QDir::tempPath();
        d.tr = &optionSheetText;
        return d;
    }
    // The same object five times, converted to each interface in turn. The result is a fresh
    // value, so aMissingPortIsNamed() can clear one pointer in it without touching the others'
    // view of m_fake.
    QuickDownloadSheetModel::Ports ports() const { return {m_fake, m_fake, m_fake, m_fake, m_fake}; }

    // keyboardWalk() expects the ordinary list to fit unscrolled and
    // aLongListKeepsItsHeightOrderAndPicks() expects its list to overflow, both in a window of
    // this size.
    std::unique_ptr<QQuickView> host(bool dark = false) {
        return makeView(kThemedHostScene, {{QStringLiteral("dark"), dark}}, QSize(900, 900));
    }
    // The sheet in `language`, laid out from its end edge when that reads right to left.
    void useLanguage(const QString& language) {
        // The old texts must go before the new ones are made. A plain assignment would build the
        // new object first and destroy the old one after it, so the old one's uninstalling would
        // run on top of the new installation.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>(language);
    }
    QuickDownloadSheetModel::Deps depsFor(const QString& language) {
        QuickDownloadSheetModel::Deps d = deps();
        // Direction is passed apart from the texts: useLanguage() changes the words, this flag the
        // layout. A right-to-left test has to set both.
        d.rightToLeft = language == QStringLiteral("ar");
        return d;
    }

    // A shot that can't be saved counts as a failure. As in activate(), the failed check ends this
    // helper and not the calling test.
    void shoot(QQuickView& view, const QString& name) {
        QVERIFY(saveWindowShot(view, QStringLiteral("/tmp/shots/option_sheets/") + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, and before each row of a data-driven one.
    void init() {
        m_english.reset(); // the old one uninstalls its texts when it goes
        m_english = std::make_unique<EnglishTranslations>();
        m_fake = std::make_shared<FakeSheetPorts>();
    }

    void pickingAHeightAndRememberingIt() {
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        // The task is kept and not awaited yet: the sheet stays open until something confirms or
        // dismisses it, so waiting here would block the steps that do so.
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        QQuickItem* title = waitForItem(*view, QStringLiteral("quick-download-source-title"));
        QVERIFY(title);
        // With PlainText the "<b>" stays visible as typed characters, which the text comparison
        // below can't tell by itself.
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        // The title's override is dropped, so its letters show in their order.
        QCOMPARE(title->property("text").toString(), QStringLiteral("<b>Clip</b> title"));
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("quick-download-space"))->isVisible());
        shoot(*view, QStringLiteral("sheet_video"));
        activate(*view, QStringLiteral("quick-download-quality-360p"));
        // Space on the focused remember row ticks it, again unticks, again ticks.
        QQuickItem* remember = waitForItem(*view, QStringLiteral("quick-download-remember-choice"));
        remember->forceActiveFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view.get(), Qt::Key_Space);
        // Holds after an odd number of toggles from an unticked start: ticked, unticked, ticked. A
        // row that took just the first press, or ticked without toggling, is not told apart here.
        QTRY_VERIFY(remember->property("checked").toBool());
        activate(*view, QStringLiteral("quick-download-tab-advanced"));
        shoot(*view, QStringLiteral("sheet_advanced"));
        click(waitForItem(*view, QStringLiteral("quick-download-confirm")));
        // waitTask() takes over the task, hence the move; `showing` must not be used after this.
        const std::optional<DownloadConfig> config = waitTask(std::move(showing));
        QVERIFY(config);
        QCOMPARE(config->qualityTarget->targetHeight, 360);
        QCOMPARE(config->selectedQualities.first().encryptedUrl, QStringLiteral("ytdlp:height:360"));
        QCOMPARE(m_fake->remembered.size(), 1);
        // The picked height is stored as the preset's upper limit, so picking 360p is remembered
        // as maxResolution 360.
        QCOMPARE(m_fake->remembered.first().maxResolution, 360);
    }

    // The advanced panel's dropdowns show their choices by label, and each
    // subtitle group its tracks as chips, the picked ones marked.
    void advancedPanelShowsItsChoices() {
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        // The expected text "English (original)" comes from the code "en" and the isOriginal flag;
        // no display name is given here.
        opening.info.availableAudioTracks = {{.code = QStringLiteral("en"), .isOriginal = true},
                                             {.code = QStringLiteral("ja")}};
        // Appended after English, so French is track 1 counted from 0. That is the last number in
        // the item name "config-subtitle-0-1" used below.
        opening.info.availableSubtitles << SubtitleTrackInfo{QStringLiteral("fr"), QStringLiteral("French"), false};
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        activate(*view, QStringLiteral("quick-download-tab-advanced"));
        activate(*view, QStringLiteral("config-section-format"));
        activate(*view, QStringLiteral("config-section-switch-subtitles"));
        QCOMPARE(waitForItem(*view, QStringLiteral("config-audio-track"))->property("text").toString(),
                 QStringLiteral("English (original)"));
        for (const char* dropdown : {"config-video-codec", "config-audio-codec", "config-frame-rate"})
            QVERIFY2(!waitForItem(*view, QLatin1String(dropdown))->property("text").toString().isEmpty(), dropdown);
        QCOMPARE(waitForItem(*view, QStringLiteral("config-subtitle-format"))->property("text").toString(),
                 QStringLiteral("SRT"));
        QQuickItem* french = waitForItem(*view, QStringLiteral("config-subtitle-0-1"));
        QVERIFY(french);
        QCOMPARE(french->property("label").toString(), QStringLiteral("French (fr)"));
        // The starting state is read and then expected to flip, so the test holds whichever tracks
        // the sheet picks by default.
        const bool picked = french->property("selected").toBool();
        activate(*view, QStringLiteral("config-subtitle-0-1"));
        // Looks the chip up again instead of using `french`, so the check also works if the panel
        // rebuilds its chips on a change.
        QTRY_COMPARE(waitForItem(*view, QStringLiteral("config-subtitle-0-1"))->property("selected").toBool(), !picked);
        shoot(*view, QStringLiteral("sheet_advanced_open"));
        click(waitForItem(*view, QStringLiteral("quick-download-confirm")));
        QVERIFY(waitTask(std::move(showing)));
    }

    // Tab walks the sheet from top to bottom, the hidden tab left out, and
    // round again; Shift+Tab walks back. Enter picks the focused row, Space
    // the focused tab, and Escape closes the sheet with no result.
    void keyboardWalk() {
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        // The sheet must be built before the first Tab, or the key would go to a window without
        // these targets.
        QVERIFY(waitForItem(*view, QStringLiteral("quick-download-confirm")));
        // The 13 targets from top to bottom. The best row's name holds its translated label, so it
        // is built from the same text lookup the sheet is given.
        const QStringList order = {
            QStringLiteral("quick-download-close"),
            QStringLiteral("quick-download-tab-basic"),
            QStringLiteral("quick-download-tab-advanced"),
            QStringLiteral("quick-download-mode-video"),
            QStringLiteral("quick-download-mode-audio"),
            QStringLiteral("quick-download-quality-") + optionSheetText(QStringLiteral("configDialog.bestAvailable"), {}),
            QStringLiteral("quick-download-quality-720p"),
            QStringLiteral("quick-download-quality-360p"),
            QStringLiteral("quick-download-format-menu"),
            QStringLiteral("quick-download-change-folder"),
            QStringLiteral("quick-download-remember-choice"),
            QStringLiteral("quick-download-cancel"),
            QStringLiteral("quick-download-confirm"),
        };
        QStringList walked;
        // One press more than there are targets, 14 for 13, so the last stop must equal the first
        // and the wrap from confirm to close is covered.
        for (qsizetype i = 0; i <= order.size(); ++i) {
            QTest::keyClick(view.get(), Qt::Key_Tab);
            walked << focusedName(*view);
        }
        // Wherever the walk begins, it passes every target once in this order.
        const qsizetype start = order.indexOf(walked.first());
        // indexOf() gives -1 for a name outside the list, and the remainder below would then
        // produce a bad index.
        QVERIFY2(start >= 0, qPrintable(walked.join(u',')));
        QStringList expected;
        for (qsizetype i = 0; i <= order.size(); ++i)
            expected << order.at((start + i) % order.size());
        QVERIFY2(walked == expected, qPrintable(walked.join(u',')));
        QTest::keyClick(view.get(), Qt::Key_Tab, Qt::ShiftModifier);
        // The walk ended on the last of its 14 stops, so one step back must be the stop before it,
        // at index 12 of `expected`.
        QCOMPARE(focusedName(*view), expected.at(expected.size() - 2));

        // The content fits unscrolled, and the focus border (2 beyond a
        // target) of each of its targets lies inside its clip.
        QQuickItem* content = waitForItem(*view, QStringLiteral("quick-download-content"));
        // Equal heights mean there is nothing to scroll.
        QCOMPARE(content->property("contentHeight").toReal(), content->height());
        // Takes 8 of the 13 names, from the video mode to the remember row. The close button, the
        // two tabs, cancel and confirm are left out because they lie outside the scrolling
        // content. Adding a target at either end means adjusting both numbers.
        for (const QString& name : order.mid(3, order.size() - 5)) {
            const QRectF ring = sceneRect(waitForItem(*view, name)).adjusted(-2, -2, 2, 2);
            QVERIFY2(sceneRect(content).contains(ring), qPrintable(name));
        }

        waitForItem(*view, QStringLiteral("quick-download-quality-360p"))->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_VERIFY(waitForItem(*view, QStringLiteral("quick-download-quality-360p"))->property("selected").toBool());
        waitForItem(*view, QStringLiteral("quick-download-tab-advanced"))->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Space);
        QTRY_VERIFY(waitForItem(*view, QStringLiteral("quick-download-tab-advanced"))->property("selected").toBool());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // Escape ends the task with an empty optional, even though a quality and a tab were picked
        // before.
        QCOMPARE(waitTask(std::move(showing)), std::nullopt);
    }

    // A page of many qualities: the rows below the first screen are built
    // a moment after the sheet shows. The sheet is as tall and scrolls as
    // far before they come as after; Tab reaches every row in order, and
    // Enter on a row from the lower ones picks its own height and leaves the
    // focus on it.
    void aLongListKeepsItsHeightOrderAndPicks() {
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        opening.info.availableQualities.clear();
        QStringList rows = {QStringLiteral("quick-download-quality-") +
                            optionSheetText(QStringLiteral("configDialog.bestAvailable"), {})};
        // Gives 30 heights, 2000 down to 550 in steps of 50, and with the best row 31 rows. `rows`
        // is filled in the same order, as the Tab walk is compared against it.
        for (int h = 2000; h >= 550; h -= 50) {
            opening.info.availableQualities << height(h, qint64(h) * 100'000);
            rows << QStringLiteral("quick-download-quality-%1p").arg(h);
        }
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        QObject* sheet = openedDialog(*view, QStringLiteral("quick-download-sheet"));
        QVERIFY(sheet);
        (void)view->grabWindow();
        QQuickItem* content = waitForItem(*view, QStringLiteral("quick-download-content"));
        // Both measures must be taken before the wait for the lowest row, since that wait gives
        // the remaining rows time to be built and there would be no earlier state to compare with.
        const qreal sheetHeight = sheet->property("height").toReal();
        const qreal scrollRange = content->property("contentHeight").toReal();
        // Makes sure the list really overflows; otherwise equal measures before and after would
        // show nothing about scrolling.
        QVERIFY(scrollRange > content->height());
        QQuickItem* lowest = waitForItem(*view, rows.last());
        QVERIFY(lowest);
        (void)view->grabWindow();
        QCOMPARE(sheet->property("height").toReal(), sheetHeight);
        QCOMPARE(content->property("contentHeight").toReal(), scrollRange);
        QVERIFY(waitForItem(*view, rows.first())->property("selected").toBool());
        shoot(*view, QStringLiteral("sheet_many_qualities"));

        // Starts on the best row, so the loop needs 30 presses to reach 550p, the 31st and last
        // row.
        waitForItem(*view, rows.first())->forceActiveFocus(Qt::TabFocusReason);
        QStringList walked = {focusedName(*view)};
        for (qsizetype i = 1; i < rows.size(); ++i) {
            QTest::keyClick(view.get(), Qt::Key_Tab);
            walked << focusedName(*view);
        }
        QCOMPARE(walked, rows);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_VERIFY(waitForItem(*view, rows.last())->property("selected").toBool());
        QCOMPARE(focusedName(*view), rows.last());
        // The best row was the selected one at the start, so this shows that the pick moved and
        // did not add a second selection.
        QVERIFY(!waitForItem(*view, rows.first())->property("selected").toBool());
        click(waitForItem(*view, QStringLiteral("quick-download-confirm")));
        const std::optional<DownloadConfig> config = waitTask(std::move(showing));
        QVERIFY(config);
        // The height comes from the row that was picked last in the list, which shows that a row
        // built late carries its own value and not that of another row.
        QCOMPARE(config->qualityTarget->targetHeight, 550);
    }

    // Right to left the sheet reads from its end edge: the header's texts
    // line up there, and a quality row's title keeps its one line at the
    // start of the row however long its tag.
    void rightToLeftMirrors() {
        // Set before the view and the model exist, so that both take their first texts in Arabic.
        useLanguage(QStringLiteral("ar"));
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        auto showing =
            runQuickDownloadSheet(view->rootObject(), opening, depsFor(QStringLiteral("ar")), ports());
        QQuickItem* sheetTitle = waitForItem(*view, QStringLiteral("quick-download-source-title"));
        QVERIFY(sheetTitle);
        // The effective alignment is the one after mirroring; horizontalAlignment would report the
        // value as set and miss it.
        QCOMPARE(sheetTitle->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        QCOMPARE(waitForItem(*view, QStringLiteral("quick-download-source-url"))
                     ->property("effectiveHorizontalAlignment").toInt(),
                 int(Qt::AlignRight));
        QQuickItem* best = waitForItem(
            *view, QStringLiteral("quick-download-quality-") + optionSheetText(QStringLiteral("configDialog.bestAvailable"), {}));
        QVERIFY(best);
        // Searched from the row and not the window, because this name carries no row label and
        // would not say which row's title was found.
        QQuickItem* title = findItem(best, QStringLiteral("quick-download-quality-title"));
        QQuickItem* tag = findItem(best, QStringLiteral("quick-download-quality-tag"));
        // A title has no width until it is laid out, and the geometry checks below would mean
        // nothing before that.
        QTRY_VERIFY(title->width() > 0);
        QCOMPARE(title->property("lineCount").toInt(), 1);
        // One line alone could also be reached by cutting the text, so this asks that the whole
        // title is shown.
        QVERIFY2(!title->property("truncated").toBool(), qPrintable(title->property("text").toString()));
        // In the mirrored row the tag lies to the left, and the title begins where the tag ends or
        // further right, so the two never overlap.
        QVERIFY(sceneRect(title).left() >= sceneRect(tag).right());
        QVERIFY(sceneRect(title).right() <= sceneRect(best).right());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(showing)), std::nullopt);
        useLanguage(QStringLiteral("en_US"));
    }

    // The one quality of a page without heights: its long name keeps to one
    // line, cut at the end, and never runs past its row.
    void aLoneBestRowKeepsToItsLine() {
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = bestOnly();
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        // With no height to name it by, the row is found by its full quality text.
        QQuickItem* best = waitForItem(*view, QStringLiteral("quick-download-quality-") + bestOnly().availableQualities.first().qualityText);
        QVERIFY(best);
        // With a single quality there is nothing to choose between, so the row is shown but can't
        // be activated.
        QVERIFY(!best->isEnabled());
        QQuickItem* title = findItem(best, QStringLiteral("quick-download-quality-title"));
        QTRY_VERIFY(title->width() > 0);
        QCOMPARE(title->property("lineCount").toInt(), 1);
        // A wrapped name would make the title taller than its row.
        QVERIFY(title->height() <= best->height());
        shoot(*view, QStringLiteral("sheet_best_only"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(showing)), std::nullopt);
    }

    // Both tabs, the lone best row and the keyboard's focus on the remember
    // row, light and dark, in English and Arabic, for a look by eye (run the
    // program with QT_SCALE_FACTOR=1.5 for the large-text set).
    void screenshots_data() { addShotThemeRows(); }
    void screenshots() {
        // The names must match the columns added by addShotThemeRows(), which QFETCH looks up by
        // name at run time.
        QFETCH(QString, language);
        QFETCH(bool, dark);
        useLanguage(language);
        auto view = host(dark);
        const QString suffix = shotSuffix(*view);
        QuickDownloadOpening opening;
        opening.info = media();
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, depsFor(language), ports());
        QTRY_VERIFY(waitForItem(*view, QStringLiteral("quick-download-space"))->isVisible());
        waitForItem(*view, QStringLiteral("quick-download-remember-choice"))->forceActiveFocus(Qt::TabFocusReason);
        // Waits until the window stops changing, so the picture doesn't catch a transition
        // halfway.
        QVERIFY(waitForStillWindow(view.get()));
        shoot(*view, QStringLiteral("walk_basic_") + suffix);
        activate(*view, QStringLiteral("quick-download-tab-advanced"));
        QVERIFY(waitForStillWindow(view.get()));
        shoot(*view, QStringLiteral("walk_advanced_") + suffix);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(showing)), std::nullopt);

        opening.info = bestOnly();
        // Opened in the same window once the first sheet's task has ended. With both open, the
        // lookups by name could find an item of the wrong sheet.
        auto best = runQuickDownloadSheet(view->rootObject(), opening, depsFor(language), ports());
        QTRY_VERIFY(waitForItem(*view, QStringLiteral("quick-download-space"))->isVisible());
        QVERIFY(waitForStillWindow(view.get()));
        shoot(*view, QStringLiteral("walk_best_only_") + suffix);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(best)), std::nullopt);
        useLanguage(QStringLiteral("en_US"));
    }

    void audioWithSpaceWarning() {
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        activate(*view, QStringLiteral("quick-download-mode-audio"));
        // The item name holds the label as shown, space included.
        activate(*view, QStringLiteral("quick-download-quality-192 kbps"));
        QQuickItem* space = waitForItem(*view, QStringLiteral("quick-download-space"));
        QTRY_VERIFY(space->property("text").toString().startsWith(optionSheetText(
            QStringLiteral("configDialog.notEnoughSpace"), {})));
        // The estimate is bitrate times length: 192,000 bits/s * 240 s / 8 = 5,760,000 bytes, and
        // divided by 1,048,576 that is 5.49 MB. It exceeds the 1 MiB free, hence the warning.
        QVERIFY(space->property("text").toString().contains(QStringLiteral("5.49 MB")));
        shoot(*view, QStringLiteral("sheet_audio"));
        click(waitForItem(*view, QStringLiteral("quick-download-confirm")));
        const std::optional<DownloadConfig> config = waitTask(std::move(showing));
        QVERIFY(config);
        QCOMPARE(config->selectedQualities.first().encryptedUrl, QStringLiteral("ytdlp:audio:mp3"));
        QCOMPARE(config->qualityTarget->targetBitrateKbps, 192);
        // The remember row was left alone, so confirming must not store a preset.
        QVERIFY(m_fake->remembered.isEmpty());
    }

    void subtitleOnlyFromThePanel() {
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        activate(*view, QStringLiteral("quick-download-tab-advanced"));
        // Chosen before its panel is built, the tab builds it at once: its
        // first frame is never empty.
        QVERIFY(findItem(view->contentItem(), QStringLiteral("config-section-extras")));
        // The order matters: subtitles are switched on first, then made the sole output, and the
        // basic tab is opened last to see what that choice did to it.
        activate(*view, QStringLiteral("config-section-switch-subtitles"));
        activate(*view, QStringLiteral("config-subtitle-only"));
        activate(*view, QStringLiteral("quick-download-tab-basic"));
        // The row stays in the item tree and is hidden, so its visibility is checked and not its
        // absence.
        QTRY_VERIFY(!findItem(view->contentItem(), QStringLiteral("quick-download-remember-choice"))->isVisible());
        shoot(*view, QStringLiteral("sheet_subtitle"));
        click(waitForItem(*view, QStringLiteral("quick-download-confirm")));
        const std::optional<DownloadConfig> config = waitTask(std::move(showing));
        QVERIFY(config);
        QCOMPARE(named(config->fileType), named(DownloadFileType::subtitle));
        // No language is picked in this test; "en" is the one track media() offers.
        QCOMPARE(config->qualityTarget->languageCode, QStringLiteral("en"));
    }

    // A library brand waits for its managed folder before a download can
    // start, and commits a folder picked in the sheet before it closes.
    void libraryDestinations() {
        QuickDownloadSheetModel::Deps d = deps();
        d.context.usesLibraryDestinations = BrandConfig::resolve(Brand::dunvale).offersLibraryDestinations();
        QVERIFY(d.context.usesLibraryDestinations);
        // A reference, so the later checks see the folders added after this point.
        const QStringList& committed = m_fake->committed;
        QuickDownloadOpening opening;
        opening.info = media();

        QuickDownloadSheetModel failing(opening, d, ports());
        // Not ready before start() has asked for the library folder, and, as checked below, not
        // after a failed load either.
        QVERIFY(!failing.canDownload());
        waitTask(failing.start());
        QVERIFY(failing.saveFolderFailed());
        QVERIFY(!failing.canDownload());
        // The failure is told once as a toast, and the same text takes the place of the folder
        // path in the sheet.
        QCOMPARE(m_fake->toasts, QStringList{optionSheetText(
                                     QStringLiteral("home.advancedDefaults.saveLocationMissing"), {})});
        QCOMPARE(failing.saveFolderText(), m_fake->toasts.first());
        // Picking a folder by hand is the way out of a failed load: the picked path counts as a
        // destination, though it is not committed until download().
        failing.pickSaveFolder();
        QTRY_VERIFY(failing.canDownload());
        failing.download();
        QTRY_COMPARE(committed, QStringList{QStringLiteral("/picked/folder")});
        // Waits for the attempt to end first. Checked earlier, isFinished() would be false just
        // because the commit had not answered yet.
        QTRY_VERIFY(!failing.submitting());
        QVERIFY(!failing.isFinished()); // a refused commit keeps the sheet open
        m_fake->commits = true;
        // Tries the same folder again without a new pick, so a refusal loses nothing and
        // `committed` now holds two entries.
        failing.download();
        QTRY_VERIFY(failing.isFinished());
        QCOMPARE(failing.result()->savePathOverride, QStringLiteral("/picked/folder"));

        // `commits` stays true from above, so an unwanted commit by this second sheet would
        // succeed and show up in the count below.
        m_fake->loads = true;
        QuickDownloadSheetModel loaded(opening, d, ports());
        waitTask(loaded.start());
        QVERIFY(loaded.canDownload());
        QCOMPARE(loaded.saveFolderText(), QStringLiteral("/library/Movies"));
        loaded.download();
        QTRY_VERIFY(loaded.isFinished());
        QCOMPARE(committed.size(), 2); // nothing picked here, nothing committed

        // The other brands never wait for a destination.
        d.context.usesLibraryDestinations = BrandConfig::resolve(Brand::korvel).offersLibraryDestinations();
        // Ready without start(), as there is no library folder to wait for.
        QVERIFY(QuickDownloadSheetModel(opening, d, ports()).canDownload());
    }

    // Right to left, every size and the folder are isolated so that they keep their order.
    void sizesAndTheFolderAreIsolatedRightToLeft() {
        QuickDownloadSheetModel::Deps d = deps();
        d.rightToLeft = true;
        QuickDownloadOpening opening;
        opening.info = media();
        QuickDownloadSheetModel sheet(opening, d, ports());
        waitTask(sheet.start());
        // Rows count from 0 with the best row first, then 720p, then 360p.
        sheet.selectRow(2); // 360p
        // U+2066 and U+2069 open and close a left-to-right isolate. Without them the number, its
        // unit and the path separators could be reordered by the right-to-left text around them.
        // The size is 9,000,000 / 1,048,576, about 8.58.
        const QString isolated = QChar(0x2066) + QStringLiteral("8.58 MB") + QChar(0x2069);
        QVERIFY2(sheet.spaceText().contains(isolated), qPrintable(sheet.spaceText()));
        // The free space from freeBytes(), isolated on its own so that it and the needed size
        // don't run together.
        QVERIFY(sheet.spaceText().contains(QChar(0x2066) + QStringLiteral("1.00 MB") + QChar(0x2069)));
        QVERIFY(sheet.qualityRows().at(2).trailing == isolated);
        // A folder reads from its root: "/tmp", never "tmp/".
        QCOMPARE(sheet.saveFolderText(), QChar(0x2066) + QDir::tempPath() + QChar(0x2069));
        // Left to right the same texts must come without the marks, both in the rows and in the
        // folder.
        d.rightToLeft = false;
        QuickDownloadSheetModel leftToRight(opening, d, ports());
        QVERIFY(!leftToRight.qualityRows().at(2).trailing.contains(
            QChar(0x2066)));
        QCOMPARE(leftToRight.saveFolderText(), QDir::tempPath());
    }

    // Each port is required: a sheet without one fails where it is made, naming it.
    void aMissingPortIsNamed_data() {
        // The number is an index into the `unset` array of the test, so rows and array entries
        // must keep the same order.
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("name");
        QTest::newRow("folders") << 0 << QStringLiteral("QuickDownloadFolders");
        QTest::newRow("toasts") << 1 << QStringLiteral("QuickDownloadToasts");
        QTest::newRow("presets") << 2 << QStringLiteral("QuickDownloadPresetMemory");
        QTest::newRow("device") << 3 << QStringLiteral("QuickDownloadDevicePlayback");
        QTest::newRow("library") << 4 << QStringLiteral("QuickDownloadLibraryDestination");
    }
    void aMissingPortIsNamed() {
        QFETCH(int, missing);
        QFETCH(QString, name);
        QuickDownloadSheetModel::Ports p = ports();
        const std::array<std::function<void()>, 5> unset{
            [&] { p.folders.reset(); }, [&] { p.toasts.reset(); }, [&] { p.presets.reset(); },
            [&] { p.device.reset(); }, [&] { p.library.reset(); }};
        // at() checks the index, so a data row without a matching entry throws instead of calling
        // past the array.
        unset.at(missing)();
        QuickDownloadOpening opening;
        opening.info = media();
        try {
            // The constructor itself must throw. If it returns, QFAIL ends the test with a
            // failure.
            QuickDownloadSheetModel sheet(opening, deps(), p);
            QFAIL("a sheet without a port was made");
        } catch (const std::invalid_argument& error) {
            // The message has to contain the interface's name, so that whoever wires up a sheet
            // can tell which port was left empty.
            QVERIFY2(QString::fromUtf8(error.what()).contains(name), error.what());
        }
    }

    void unwritableFolderIsRefused() {
        // Makes canWrite() answer no, so the folder from the dialog is turned down.
        m_fake->writable = false;
        auto view = host();
        QuickDownloadOpening opening;
        opening.info = media();
        // More items waiting turns this into a batch opening: the banner appears and the remember
        // row is hidden, as checked below.
        opening.remainingCount = 4;
        auto showing = runQuickDownloadSheet(view->rootObject(), opening, deps(), ports());
        QQuickItem* folder = waitForItem(*view, QStringLiteral("quick-download-save-folder"));
        const QString before = folder->property("text").toString();
        click(waitForItem(*view, QStringLiteral("quick-download-change-folder")));
        // Waits for the toast before comparing the folder. An unchanged text read straight after
        // the click would prove nothing, as the pick might still be under way.
        QTRY_COMPARE(m_fake->toasts.size(), 1);
        QCOMPARE(folder->property("text").toString(), before);
        QVERIFY(!findItem(view->contentItem(), QStringLiteral("quick-download-remember-choice"))->isVisible());
        QVERIFY(findItem(view->contentItem(), QStringLiteral("quick-download-batch-banner"))->isVisible());
        shoot(*view, QStringLiteral("sheet_batch"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(showing)), std::nullopt);
    }
};

// The .moc include after this is needed because a Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
KORVEL_TEST_CLASS(QuickDownloadSheetViewTest);
#include "tst_quick_download_sheet_view.moc"
