/*
 * Checks the shell's plain rules by value: which destination a brand offers, where the panel and
 * rail go, how caption glyphs land on pixels, and how the small records change. Where a slot has a
 * twin ending in _data, the twin declares the columns and rows, and Qt Test runs the slot once per
 * row, with QFETCH reading the cells by column name. The class has no fields, so the tests share
 * no state and can run in any order. Destination indexes are the common thread of the first tests:
 * resolved per brand, then matched to a rail entry, a label and a panel.
 */
#include "core/config/brand_config.h"
#include "core/navigation/navigation_constants.h"
#include "features/shell/domain/caption_glyph_geometry.h"
#include "features/shell/domain/player_completion_edge_gate.h"
#include "features/shell/domain/shell_destinations.h"
#include "features/shell/domain/shell_layout.h"
#include "features/shell/domain/update_install_work_pause.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;

// Makes the enum known to QMetaType, which addColumn and QFETCH need to carry it in a table cell.
// The macro has to stand outside the korvel namespace, hence the qualified name.
Q_DECLARE_METATYPE(korvel::Brand)
Q_DECLARE_METATYPE(korvel::CaptionGlyphKind)

// The pure rules of the shell: destinations by brand, the content layout,
// the caption glyphs' pixel placement, and the small records.
class ShellRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs an index asked for with the index that is kept. A destination the brand lacks
    // falls back to 0, the home index, so 1017 becomes 0 under korvel but stays 1017 under
    // dunvale.
    void destinationsResolveByBrand_data()
    {
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("stored");
        QTest::newRow("korvel explore") << Brand::korvel << 1 << 0;
        QTest::newRow("korvel following") << Brand::korvel << 2 << 0;
        QTest::newRow("korvel folders") << Brand::korvel << 1017 << 0;
        QTest::newRow("korvel playlists") << Brand::korvel << 1018 << 0;
        QTest::newRow("korvel converter") << Brand::korvel << 3 << 3;
        // An index without a brand rule passes through unchanged, both low (5) and high (1500).
        // The fallback to 0 therefore concerns particular destinations and is not a general filter
        // for unknown numbers.
        QTest::newRow("korvel unlisted") << Brand::korvel << 5 << 5;
        QTest::newRow("korvel unlisted high") << Brand::korvel << 1500 << 1500;
        // 1016 goes to 0 under ostrane as well, although that brand keeps 1 and 2.
        QTest::newRow("korvel retired") << Brand::korvel << 1016 << 0;
        QTest::newRow("ostrane explore") << Brand::ostrane << 1 << 1;
        QTest::newRow("ostrane following") << Brand::ostrane << 2 << 2;
        QTest::newRow("ostrane retired") << Brand::ostrane << 1016 << 0;
        QTest::newRow("dunvale explore") << Brand::dunvale << 1 << 0;
        QTest::newRow("dunvale following") << Brand::dunvale << 2 << 2;
        QTest::newRow("dunvale folders") << Brand::dunvale << 1017 << 1017;
        QTest::newRow("murello following") << Brand::murello << 2 << 0;
    }
    void destinationsResolveByBrand()
    {
        QFETCH(Brand, brand);
        QFETCH(int, requested);
        QFETCH(int, stored);
        QCOMPARE(NavigationConstants::resolveAvailableDestination(requested, BrandConfig::resolve(brand)), stored);
    }

    // The column lit holds the index of the rail entry to highlight, which need not be the
    // selected one; -1 means that no entry is lit.
    void labelsAndRailHighlights_data()
    {
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("lit");
        QTest::addColumn<QString>("label");
        // Shown as the downloads history screen.
        QTest::addColumn<bool>("history");
        QTest::newRow("home") << Brand::korvel << 0 << 0 << "navigation.home" << false;
        QTest::newRow("history 4") << Brand::korvel << 4 << 0 << "navigation.home" << true;
        // 500 and 999 behave like 4: the downloads history is shown while the home entry stays
        // lit. Compare 1500 in the last row, which also shows the history but lights nothing.
        QTest::newRow("history 500") << Brand::korvel << 500 << 0 << "navigation.home" << true;
        QTest::newRow("history 999") << Brand::korvel << 999 << 0 << "navigation.home" << true;
        QTest::newRow("settings") << Brand::korvel << 1000 << 1000 << "navigation.settings" << false;
        QTest::newRow("sorting rules") << Brand::korvel << 1011 << -1 << "sortingRules.title" << false;
        // A retired index still gets the home label, yet it neither lights the home entry nor
        // shows the history, so the three answers have to be checked separately.
        QTest::newRow("retired") << Brand::korvel << 1016 << -1 << "navigation.home" << false;
        QTest::newRow("browser") << Brand::korvel << 3000 << 3000 << "navigation.browser" << false;
        QTest::newRow("about") << Brand::korvel << 1014 << 1014 << "settingsSection.about" << false;
        // The ostrane rail lists 1 and not 2, so selecting 2 lights entry 1 while the label still
        // names the selected destination.
        QTest::newRow("ostrane following") << Brand::ostrane << 2 << 1 << "navigation.following" << false;
        QTest::newRow("dunvale playlists") << Brand::dunvale << 1018 << 1018 << "navigation.playlist" << false;
        QTest::newRow("converter") << Brand::korvel << 3 << 3 << "navigation.converter" << false;
        // 2001 has no rail entry of its own and lights 2000. The dunvale row repeats this because
        // that brand keeps 2000 in the bottom group instead of the primary one.
        QTest::newRow("assistant lights support") << Brand::korvel << 2001 << 2000 << "navigation.assistant" << false;
        QTest::newRow("dunvale assistant lights support") << Brand::dunvale << 2001 << 2000 << "navigation.assistant" << false;
        QTest::newRow("unnamed 1500") << Brand::korvel << 1500 << -1 << "navigation.home" << true;
    }
    void labelsAndRailHighlights()
    {
        QFETCH(Brand, brand);
        QFETCH(int, selected);
        QFETCH(int, lit);
        QFETCH(QString, label);
        QFETCH(bool, history);
        // Only the highlight takes the brand. The label and the history flag follow from the index
        // alone, so they cannot differ between brands.
        QCOMPARE(railHighlightedIndex(selected, BrandConfig::resolve(brand)), lit);
        QCOMPARE(appDestinationLabelKey(selected), label);
        QCOMPARE(showsDownloadsHistoryScreen(selected), history);
    }

    // Compares the rail's entries group by group. Order counts as well as membership, since QList
    // equality goes position by position.
    void railOffersTheBrandsDestinations()
    {
        // Reduces the entries to their indexes, so labels, icons or other fields of an entry can
        // change without touching these lists.
        auto indexes = [](const QList<RailDestination>& items) {
            QList<int> list;
            for (const auto& item : items)
                list << item.index;
            return list;
        };
        QCOMPARE(indexes(railPrimaryDestinations(BrandConfig::resolve(Brand::korvel))),
                 (QList<int>{0, 3, 3000, 2000, 1014}));
        QCOMPARE(indexes(railBottomDestinations(BrandConfig::resolve(Brand::korvel))), QList<int>{1000});
        QCOMPARE(indexes(railPrimaryDestinations(BrandConfig::resolve(Brand::ostrane))),
                 (QList<int>{0, 1, 3, 3000, 2000, 1014}));
        // dunvale has the folders and playlists entries in the primary group, and 2000 and 1014
        // move to the bottom group ahead of settings. The other two brands keep both in the
        // primary group.
        QCOMPARE(indexes(railPrimaryDestinations(BrandConfig::resolve(Brand::dunvale))),
                 (QList<int>{0, 2, 3, 3000, 1017, 1018}));
        QCOMPARE(indexes(railBottomDestinations(BrandConfig::resolve(Brand::dunvale))),
                 (QList<int>{2000, 1014, 1000}));
    }

    // Two widths decide the placement. Below 1160 a visible panel floats over the content and
    // takes no inset; from 1160 it docks and the inset equals its width, which is 320 up to 1499
    // and 360 from 1500.
    void contentAreaPlacesThePanel_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("batchEmpty");
        QTest::addColumn<double>("panelWidth");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<double>("inset");
        QTest::newRow("1159 floats") << 1159.0 << 0 << true << 320.0 << true << true << 0.0;
        QTest::newRow("1160 docks") << 1160.0 << 0 << true << 320.0 << true << false << 320.0;
        QTest::newRow("1499 docks narrow") << 1499.0 << 0 << true << 320.0 << true << false << 320.0;
        QTest::newRow("1500 wide") << 1500.0 << 0 << true << 360.0 << true << false << 360.0;
        // The panel is never wider than the area: 300 is less than the usual 320, so the width
        // becomes 300.
        QTest::newRow("300 floats as wide as the area") << 300.0 << 0 << true << 300.0 << true << true << 0.0;
        // A hidden panel still reports the width it would have, here 360, but its inset is 0. Code
        // that reserves room must therefore read the inset and not the width.
        QTest::newRow("batch selection hides") << 1500.0 << 0 << false << 360.0 << false << false << 0.0;
        QTest::newRow("history range shows") << 1500.0 << 500 << true << 360.0 << true << false << 360.0;
        QTest::newRow("playlists shows") << 1500.0 << 1018 << true << 360.0 << true << false << 360.0;
        QTest::newRow("converter hides") << 1500.0 << 3 << true << 360.0 << false << false << 0.0;
        // At 1159 a visible panel would float, yet overlay is false here: the flag describes a
        // panel that is shown, not just the width of the area.
        QTest::newRow("settings hides") << 1159.0 << 1000 << true << 320.0 << false << false << 0.0;
        QTest::newRow("folders hides") << 1500.0 << 1017 << true << 360.0 << false << false << 0.0;
    }
    void contentAreaPlacesThePanel()
    {
        QFETCH(double, width);
        QFETCH(int, destination);
        QFETCH(bool, batchEmpty);
        QFETCH(double, panelWidth);
        QFETCH(bool, visible);
        QFETCH(bool, overlay);
        QFETCH(double, inset);
        // The third value says whether the panel has content, the fourth whether the batch
        // selection is empty. Both are plain booleans, so swapping them would still compile.
        const ContentAreaLayout layout = layoutContentArea({width, destination, true, batchEmpty});
        QCOMPARE(layout.panelWidth, panelWidth);
        QCOMPARE(layout.panelVisible, visible);
        QCOMPARE(layout.overlay, overlay);
        QCOMPARE(layout.contentRightInset, inset);
        // A panel with content stays hosted wherever it is hidden.
        QVERIFY(layout.panelHosted);
        // Without content the panel is neither hosted nor visible, even in the rows whose width
        // and destination would otherwise show it.
        QVERIFY(!layoutContentArea({width, destination, false, batchEmpty}).panelHosted);
        QVERIFY(!layoutContentArea({width, destination, false, batchEmpty}).panelVisible);
    }

    // The rail changes from 72 to 240 exactly at a window width of 1120. Left to right, the brand
    // box is as wide as the rail; right to left it is 138 narrower at 240, giving 102, and at 72
    // it is 0 rather than negative.
    void railAndStripBrandBoxFollowTheWindow_data()
    {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<double>("rail");
        QTest::addColumn<double>("box");
        QTest::newRow("1119 ltr") << 1119.0 << false << 72.0 << 72.0;
        QTest::newRow("1119 rtl") << 1119.0 << true << 72.0 << 0.0;
        QTest::newRow("1120 ltr") << 1120.0 << false << 240.0 << 240.0;
        QTest::newRow("1120 rtl") << 1120.0 << true << 240.0 << 102.0;
    }
    void railAndStripBrandBoxFollowTheWindow()
    {
        QFETCH(double, windowWidth);
        QFETCH(bool, rightToLeft);
        QFETCH(double, rail);
        QFETCH(double, box);
        QCOMPARE(railWidth(windowWidth), rail);
        QCOMPARE(stripBrandBoxWidth(windowWidth, rightToLeft), box);
    }

    // Expected shapes for a 16 by 16 box, in device pixels. At ratio 1.25 the box is 20 pixels
    // wide, and its square runs from 3 to 18. Bars and squares have whole coordinates at every
    // ratio, including the fractional ones.
    void captionGlyphsSitOnWholePixels_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("stroke");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("inner");
        QTest::addColumn<QRectF>("bar");
        QTest::addColumn<QRectF>("square");
        QTest::addColumn<QRectF>("front");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QLineF>("cross");
        QTest::addColumn<double>("lineWidth");
        QTest::newRow("1") << 1.0 << 1 << 2.0 << 1.0 << QRectF(2, 8, 12, 1) << QRectF(2, 2, 12, 12)
                           << QRectF(2, 5, 9, 9) << 3.0 << QLineF(3.5, 3.5, 13.5, 13.5) << 1.0;
        QTest::newRow("1.25") << 1.25 << 1 << 2.0 << 1.0 << QRectF(3, 10, 15, 1) << QRectF(3, 3, 15, 15)
                              << QRectF(3, 6, 11, 11) << 4.0 << QLineF(4.5, 4.5, 16.5, 16.5) << 1.25;
        QTest::newRow("1.5") << 1.5 << 1 << 2.0 << 1.0 << QRectF(3, 12, 18, 1) << QRectF(3, 3, 18, 18)
                             << QRectF(3, 8, 14, 14) << 5.0 << QLineF(5.5, 5.5, 20.5, 20.5) << 1.5;
        // With a stroke of 2 the cross runs between whole coordinates, 6 to 26, whereas the rows
        // with a stroke of 1 use half coordinates. A one-pixel line centred on a half coordinate
        // covers one full pixel instead of two halves.
        QTest::newRow("2") << 2.0 << 2 << 3.0 << 1.0 << QRectF(4, 15, 24, 2) << QRectF(4, 4, 24, 24)
                           << QRectF(4, 10, 18, 18) << 6.0 << QLineF(6, 6, 26, 26) << 2.0;
    }
    void captionGlyphsSitOnWholePixels()
    {
        QFETCH(double, ratio);
        QFETCH(int, stroke);
        QFETCH(double, radius);
        QFETCH(double, inner);
        QFETCH(QRectF, bar);
        QFETCH(QRectF, square);
        QFETCH(QRectF, front);
        QFETCH(double, offset);
        QFETCH(QLineF, cross);
        QFETCH(double, lineWidth);
        // The box is given in logical units and stays the same for all rows; only the ratio
        // changes the result.
        const QSizeF box(16, 16);
        const auto minimize = captionGlyphGeometry(CaptionGlyphKind::minimize, box, ratio);
        QVERIFY(minimize);
        QCOMPARE(minimize->stroke, stroke);
        QCOMPARE(minimize->radius, radius);
        QCOMPARE(minimize->innerRadius, inner);
        QCOMPARE(minimize->bar, bar);
        QCOMPARE(captionGlyphGeometry(CaptionGlyphKind::maximize, box, ratio)->square, square);
        const auto restore = captionGlyphGeometry(CaptionGlyphKind::restore, box, ratio);
        QCOMPARE(restore->square, front);
        QCOMPARE(restore->backOffset, offset);
        // The back square is the front one moved right and up, as y grows downwards. At ratio 1
        // the front (2, 5, 9, 9) and offset 3 give (5, 2, 9, 9).
        QCOMPARE(restore->backSquare, front.translated(offset, -offset));
        const auto close = captionGlyphGeometry(CaptionGlyphKind::close, box, ratio);
        QCOMPARE(close->stroke1, cross);
        // The second stroke is the first mirrored left to right, drawn from the top right: (13.5,
        // 3.5) to (3.5, 13.5) at ratio 1. QLineF equality also compares direction, so swapped end
        // points would fail.
        QCOMPARE(close->stroke2, QLineF(cross.x2(), cross.y1(), cross.x1(), cross.y2()));
        QCOMPARE(close->lineWidth, lineWidth);
    }

    // A ratio of zero or less, or a box with one side of zero, yields no geometry at all instead
    // of an empty shape, so callers have to test the result before using it.
    void captionGlyphsPaintNothingWithoutPixels()
    {
        QVERIFY(!captionGlyphGeometry(CaptionGlyphKind::close, {16, 16}, 0));
        QVERIFY(!captionGlyphGeometry(CaptionGlyphKind::close, {16, 16}, -1));
        QVERIFY(!captionGlyphGeometry(CaptionGlyphKind::close, {0, 16}, 1));
        QVERIFY(!captionGlyphGeometry(CaptionGlyphKind::close, {16, 0}, 1));
        // A larger box scales with its shorter side.
        QCOMPARE(captionGlyphGeometry(CaptionGlyphKind::maximize, {32, 48}, 1)->square, QRectF(4, 4, 24, 24));
        // A sub-pixel origin moves the symbol back onto the grid.
        const auto shifted = captionGlyphGeometry(CaptionGlyphKind::minimize, {16, 16}, 1.25, {0.5, 0.25});
        // The bar is the same as in the 1.25 row without an origin: the offset of 0.5 and 0.25
        // leaves no trace in the result.
        QCOMPARE(shifted->bar, QRectF(3, 10, 15, 1));
    }

    // The gate accepts a completion only when the call before it was not completed. The second
    // true is a repeat and is refused, the false rearms the gate, and the last true counts again.
    void completionEdgesCountOnce()
    {
        PlayerCompletionEdgeGate gate;
        QList<bool> accepted;
        for (bool completed : {true, true, false, true})
            accepted << gate.accept(completed);
        QCOMPARE(accepted, (QList<bool>{true, false, false, true}));
        // The gate last saw true, so without the reset the next true would be refused as a repeat.
        gate.reset();
        QVERIFY(gate.accept(true));
    }

    // The queue is 6, 7, 8, 9. A rollback needs the current item to be the one advanced to, and
    // the previous item to be still queued: 8, 8 and 7 give position 1, while 42 is not in the
    // queue and gives nothing.
    void queueRollbackOnlyWhenNothingElseMoved_data()
    {
        QTest::addColumn<qint64>("advanced");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<int>("index");
        QTest::newRow("back to the finished item") << qint64(8) << qint64(8) << qint64(7) << 1;
        QTest::newRow("the user moved the queue") << qint64(8) << qint64(9) << qint64(7) << -1;
        QTest::newRow("previous item removed") << qint64(8) << qint64(8) << qint64(42) << -1;
        QTest::newRow("no previous item") << qint64(8) << qint64(8) << qint64(0) << -1;
    }
    void queueRollbackOnlyWhenNothingElseMoved()
    {
        QFETCH(qint64, advanced);
        QFETCH(qint64, current);
        QFETCH(qint64, previous);
        QFETCH(int, index);
        // A previous value of 0 in the table stands for no previous item and is passed as an empty
        // optional. In the index column, -1 stands for an empty result.
        const auto result = playbackQueueRollbackIndex(advanced, current, {6, 7, 8, 9},
                                                       previous ? std::optional<qint64>(previous) : std::nullopt);
        QCOMPARE(result.value_or(-1), index);
    }

    // Bad entries are dropped one by one: the empty string and "x" go, and the others stay.
    // Encoding writes both lists sorted, so the same sets give the same text whatever order they
    // were read in.
    void pauseJournalReadsLeniently()
    {
        const auto pause = UpdateInstallWorkPause::decode(
            QStringLiteral(R"({"execution_ids":["b","a",""],"download_ids":[3,"x",1]})"));
        QVERIFY(pause);
        QCOMPARE(pause->executionIds, (QSet<QString>{"a", "b"}));
        QCOMPARE(pause->downloadIds, (QSet<qint64>{1, 3}));
        QCOMPARE(pause->encode(), QStringLiteral(R"({"execution_ids":["a","b"],"download_ids":[1,3]})"));
        // Text that is not a JSON object, blank text and an absent value give no record. An object
        // whose field has the wrong type still gives a record, only an empty one, as the case with
        // 7 shows.
        QVERIFY(!UpdateInstallWorkPause::decode(QStringLiteral("not json")));
        QVERIFY(!UpdateInstallWorkPause::decode(QStringLiteral("[1,2]")));
        QVERIFY(!UpdateInstallWorkPause::decode(QStringLiteral("  ")));
        QVERIFY(!UpdateInstallWorkPause::decode(std::nullopt));
        QVERIFY(UpdateInstallWorkPause::decode(QStringLiteral(R"({"execution_ids":7})"))->isEmpty());
        UpdateInstallWorkPause later;
        later.downloadIds = {5};
        // Merging joins the sets: 5 together with 1 and 3 gives all three.
        QCOMPARE(later.merge(pause).downloadIds, (QSet<qint64>{1, 3, 5}));
        QCOMPARE(UpdateInstallWorkPause::prefsKey(QStringLiteral("korvel")),
                 QStringLiteral("app_update_install_paused_work_korvel_v1"));
        QCOMPARE(updateReadyFingerprint(QStringLiteral("korvel"), QStringLiteral("2.1.0"), QStringLiteral("ab"), true),
                 QStringLiteral("korvel|2.1.0|ab|required"));
    }

    // The arguments are mode, download id and execution id, first as they were and then as they
    // are. A change in any of them closes the drawer, and so does a panel mode appearing where
    // there was none.
    void historyDrawerClosesOnlyWhenTheSubjectChanges()
    {
        const auto detail = RightPanelMode::detail;
        QVERIFY(!shouldDismissHistoryDrawerForRightPanelChange(detail, 7, std::nullopt, detail, 7, std::nullopt));
        QVERIFY(shouldDismissHistoryDrawerForRightPanelChange(detail, 7, std::nullopt, detail, 8, std::nullopt));
        QVERIFY(shouldDismissHistoryDrawerForRightPanelChange(detail, 7, std::nullopt, RightPanelMode::quickStart,
                                                              std::nullopt, std::nullopt));
        QVERIFY(shouldDismissHistoryDrawerForRightPanelChange(std::nullopt, std::nullopt, std::nullopt, detail, 7,
                                                              std::nullopt));
        QVERIFY(shouldDismissHistoryDrawerForRightPanelChange(detail, std::nullopt, QStringLiteral("a"), detail,
                                                              std::nullopt, QStringLiteral("b")));
    }

    // A floating player moving on takes a panel showing another download's
    // detail with it; quick start and the same download stay as they are.
    void theRightPanelFollowsPlayback()
    {
        RightPanelNotifier panel;
        DownloadEntity seven;
        seven.id = 7;
        DownloadEntity eight;
        eight.id = 8;
        // With nothing shown in the panel, a player moving on does not open it.
        panel.followPlayback(eight);
        QVERIFY(!panel.hasContent());
        panel.showDetail(seven);
        // The spy is created after the first showDetail, so it counts only the changes that
        // following playback causes. The same download must cause none.
        QSignalSpy changes(&panel, &RightPanelNotifier::stateChanged);
        panel.followPlayback(seven);
        QCOMPARE(changes.count(), 0);
        panel.followPlayback(eight);
        QCOMPARE(panel.downloadId(), qint64(8));
        QCOMPARE(changes.count(), 1);
    }

    // The serial rises with each request to play, even for the download already shown, so three
    // equal calls give 3. Showing a detail without autoplay keeps the serial and only clears the
    // flag.
    void rightPanelCountsAutoplayRequests()
    {
        RightPanelNotifier panel;
        DownloadEntity seven;
        seven.id = 7;
        panel.showDetail(seven, true);
        panel.showDetail(seven, true);
        panel.showDetail(seven, true);
        QCOMPARE(panel.autoplaySerial(), 3);
        panel.showDetail(seven);
        QCOMPARE(panel.autoplaySerial(), 3);
        QVERIFY(!panel.autoPlay());
        panel.showExecutionDetail({QStringLiteral("e1"), QStringLiteral("Run")}, nullptr);
        QCOMPARE(panel.autoplaySerial(), 3);
        // An execution without its commands draws nothing.
        QVERIFY(!panel.executionViewable());
        // Quick start reports 0, but the count behind it goes on: the next request gives 4 and not
        // 1, so an earlier serial is not handed out twice.
        panel.showQuickStart();
        QCOMPARE(panel.autoplaySerial(), 0);
        QVERIFY(!panel.hasContent());
        panel.showDetail(seven, true);
        QCOMPARE(panel.autoplaySerial(), 4);

        // Every call replaces the state, except closing a closed panel.
        int changes = 0;
        // Connected only now, so the calls above are not counted. Of the three below, the detail
        // and the first quick start count, and the second quick start finds the panel closed.
        connect(&panel, &RightPanelNotifier::stateChanged, this, [&changes] { ++changes; });
        panel.showDetail(seven);
        panel.showQuickStart();
        panel.showQuickStart();
        QCOMPARE(changes, 2);
    }
};

// The moc file is included after the class because Q_OBJECT is used in a source file: the
// generated code needs the full class definition in the same unit.
KORVEL_TEST_CLASS(ShellRulesTest);
#include "tst_shell_rules.moc"
