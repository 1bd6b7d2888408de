/*
 * Tests the quick-edit panel from its plain rules up to a real ffmpeg export. Data-driven tests
 * feed rows to the layout, time and crop functions and to single tool panels, whose callbacks
 * record what they report. EditFixture then joins QuickEditState to fake services, so a test can
 * see which edits are kept, what reaches the queue and which messages the window gets. The last
 * two tests load the QML overlay in a shown window and run conversions through the real queue. The
 * state gets its download before begin(), and a tool's panel is used only while that tool is
 * selected.
 */
#include "features/conversion/conversion_queue_fixture.h"
#include "features/media_output/data/media_clips.h"
#include "features/player/presentation/quick_edit_state.h"
#include "features/player/wiring/quick_edit_tools.h"
#include "features/shell/shell_translations.h"
#include "player_fixture.h"
#include "player_port_fakes.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// QTest stores column values as QVariant, so a type used with addColumn and QFETCH needs a
// metatype. The macro has to stand in the global namespace and ahead of the first use of the type
// as a column.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<korvel::TrimRange>)
Q_DECLARE_METATYPE(korvel::CropConfig)

namespace {

// An upper limit for one ffmpeg run, not a fixed pause: the wait that uses it polls the job and
// goes on as soon as it has finished.
constexpr int kConversionWaitMs = 60'000;

// What a panel's callback has told the test. The count is kept apart because an empty trim or crop
// can mean two things: nothing was reported, or the panel reported that there is no edit.
struct Reports {
    int count = 0;
    std::optional<TrimRange> trim;
    std::optional<CropConfig> crop;
};

// The callback writes into reports by reference, so a test declares reports before the panel and
// thereby lets it outlive the panel. An empty durationMs means an unknown length and is not the
// same as 0: the first gives a track of 60 s, the second a track of no length.
std::unique_ptr<TrimPanelState> trimPanel(std::optional<qint64> durationMs, Reports& reports,
                                          std::optional<TrimRange> range = std::nullopt)
{
    return std::make_unique<TrimPanelState>(durationMs, range, [&reports](std::optional<TrimRange> reported) {
        ++reports.count;
        reports.trim = reported;
    });
}

// Starts without a crop, so the fields open on the 1920×1080 reference frame. The lifetime rule of
// trimPanel holds for reports here too.
std::unique_ptr<CropPanelState> cropPanel(Reports& reports)
{
    return std::make_unique<CropPanelState>(std::nullopt, [&reports](std::optional<CropConfig> reported) {
        ++reports.count;
        reports.crop = reported;
    });
}

// The state and the test share the same fakes through shared pointers. A test can therefore switch
// ffmpeg on and off, make the queue fail or read the kept config while the state is using them.
// The download is already set, but begin() is left to the test.
struct EditFixture {
    std::shared_ptr<KeptEdits> edits = std::make_shared<KeptEdits>();
    std::shared_ptr<HeldQueue> queue = std::make_shared<HeldQueue>();
    std::shared_ptr<StateCell<bool>> ffmpeg = std::make_shared<StateCell<bool>>(true);
    std::shared_ptr<RecordingHostWindow> window = std::make_shared<RecordingHostWindow>(std::make_shared<QtTimerSource>());
    // These references point into the window made on the line above. Members are initialised in
    // the order they are declared, so both lists have to stay below window, and window must not be
    // pointed at another object later.
    QStringList& infos = window->infos;
    QStringList& errors = window->errors;
    std::unique_ptr<QuickEditState> state;

    EditFixture()
    {
        QuickEditServices services;
        services.config = edits;
        services.queue = queue;
        services.ffmpegAvailable = ffmpeg;
        services.window = window;
        state = std::make_unique<QuickEditState>(std::move(services));
        state->setDownload(download(QStringLiteral("/media"), QStringLiteral("Trip.mp4"), 45));
    }

    // The entity counts in seconds while the trim panel counts in milliseconds, so 45 here becomes
    // a track of 45,000. It is static so that the real export test can use it without the fakes of
    // a fixture.
    static DownloadEntity download(const QString& folder, const QString& name, std::optional<qint64> seconds)
    {
        DownloadEntity entity;
        entity.savePath = folder;
        entity.filename = name;
        entity.duration = seconds;
        return entity;
    }
};

// The edit state and the theme come in as required properties. Mirroring is inherited by the
// children, so a right-to-left language moves the panel to the other side. The root passes the
// overlay's closeRequested on as its own closed signal, which the test can spy on from outside.
// With animations off, a click leads to the final layout without a transition to wait for.
constexpr char kOverlayScene[] = R"(
import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.Player
Rectangle {
    id: root
    required property QuickEditState edit
    required property bool dark
    color: "#2a3550"
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    signal closed
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark }
    QuickEditOverlay {
        objectName: "quick_edit_overlay"
        anchors.fill: parent
        edit: root.edit
        onCloseRequested: root.closed()
    }
}
)";

// A shown window over the scene above.
std::unique_ptr<QQuickView> overlayView(QuickEditState* edit, bool dark)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData(kOverlayScene, QUrl(QStringLiteral("qrc:/quick_edit_scene.qml")));
    // Required properties must have a value when the object is created. Setting them afterwards
    // would be too late, and creation would fail.
    QObject* root = component.createWithInitialProperties(
        {{QStringLiteral("edit"), QVariant::fromValue(edit)}, {QStringLiteral("dark"), dark}});
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    view->setContent(QUrl(), &component, root);
    view->resize(1280, 800);
    view->show();
    return QTest::qWaitForWindowExposed(view.get()) ? std::move(view) : nullptr;
}

// Emits clicked directly, without a mouse event, so it works wherever the button lies but does not
// prove that a pointer can hit it. A failed QVERIFY returns from this helper only, and the calling
// test runs on.
void press(QQuickItem* button)
{
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
}

double probedDuration(const QJsonObject& probe)
{
    return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

// Gives the first video stream, since the audio stream may be listed too, or an empty object when
// there is none. Sizes read from the empty object are 0.
QJsonObject videoStream(const QJsonObject& probe)
{
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QStringLiteral("video"))
            return stream.toObject();
    }
    return {};
}

} // namespace

// The quick-edit panel: its layout rules, the four tools' rules and reports,
// the edits kept across openings, and the export through the real queue.
class TstQuickEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows stand on both sides of each limit. Below 820 the panel takes the full width and
    // counts as compact; from 820 on it takes 42 % of the width, held between 360 and 520. For
    // example, 820 × 0.42 = 344.4 is raised to 360, and 1500 × 0.42 = 630 is lowered to 520.
    void panelWidthFollowsTheAvailableWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("819 is full width") << 819.0 << 819.0 << true;
        QTest::newRow("820 raises 344.4 to 360") << 820.0 << 360.0 << false;
        QTest::newRow("1500 lowers 630 to 520") << 1500.0 << 520.0 << false;
        QTest::newRow("1000 is 42 %") << 1000.0 << 420.0 << false;
    }
    void panelWidthFollowsTheAvailableWidth()
    {
        QFETCH(double, available);
        QFETCH(double, width);
        QFETCH(bool, compact);
        QCOMPARE(quickEditPanelWidth(available), width);
        QCOMPARE(quickEditIsCompact(available), compact);
    }

    // Right to left, the panel sits at the left edge of the window, so the controls are hidden
    // while it stands beside the video. A compact panel fills the width in either direction and
    // leaves them shown, and full screen hides them regardless of that.
    void captionControlsShowWhereTheyDoNotCoverThePanel_data()
    {
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("shown");
        QTest::newRow("left to right") << false << false << false << true;
        QTest::newRow("right to left beside the video") << false << false << true << false;
        QTest::newRow("right to left, full width") << false << true << true << true;
        QTest::newRow("full screen") << true << true << false << false;
    }
    void captionControlsShowWhereTheyDoNotCoverThePanel()
    {
        QFETCH(bool, fullscreen);
        QFETCH(bool, compact);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, shown);
        QCOMPARE(quickEditShowsCaptionControls(fullscreen, compact, rightToLeft), shown);
    }

    // Blanks around the text are ignored and one to three parts are read from the right as
    // seconds, minutes and hours: 1:30 is 90 × 1000 = 90,000 ms. The 59 limit holds for a lone
    // number too, so 90 is refused although 1:30 is the same time. Hours have no such limit, and
    // 100:00:00 is read.
    void trimTimesReadAsThePanelAllows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("ms");
        QTest::newRow("seconds") << u" 5 "_qs << std::optional<qint64>(5000);
        QTest::newRow("minutes and seconds") << u"1:30"_qs << std::optional<qint64>(90'000);
        QTest::newRow("100 hours") << u"100:00:00"_qs << std::optional<qint64>(360'000'000);
        QTest::newRow("seconds over 59") << u"0:75"_qs << std::optional<qint64>();
        QTest::newRow("90 alone is seconds over 59") << u"90"_qs << std::optional<qint64>();
        QTest::newRow("empty") << u""_qs << std::optional<qint64>();
        QTest::newRow("empty part") << u"1::2"_qs << std::optional<qint64>();
        QTest::newRow("four parts") << u"1:2:3:4"_qs << std::optional<qint64>();
        QTest::newRow("sign") << u"-1:00"_qs << std::optional<qint64>();
        // The number of hours still fits in 64 bits, but multiplied by 3,600,000 it does not. The
        // reader has to refuse it instead of returning a wrapped value.
        QTest::newRow("hours beyond a millisecond count") << u"99999999999999999:00:00"_qs << std::optional<qint64>();
    }
    void trimTimesReadAsThePanelAllows()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, ms);
        QCOMPARE(readTrimTime(text), ms);
    }

    void trimTimesWriteWholeSeconds()
    {
        // The half second is cut off, not rounded up: 90,500 ms reads as 00:01:30. Hours may grow
        // past two digits, so what is written for 100 hours can be read back.
        QCOMPARE(trimTimeText(90'500), u"00:01:30"_qs);
        QCOMPARE(trimTimeText(360'000'000), u"100:00:00"_qs);
        QCOMPARE(keepTimeCharacters(u"1a:3 0"_qs), u"1:30"_qs);
    }

    // A window that covers the whole media is reported as no trim at all, so 60 s of a 45 s video
    // gives an empty range while the thumbs stand at 0 and 45,000. The last 30 s of 45 s start at
    // 45,000 − 30,000 = 15,000. Without a duration the track is 60 s long, and the first 30 s are
    // a real trim of it.
    void trimQuickButtonsSetTheWindow_data()
    {
        QTest::addColumn<std::optional<qint64>>("durationMs");
        QTest::addColumn<int>("quick");
        QTest::addColumn<std::optional<TrimRange>>("reported");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        using Q = TrimPanelState::Quick;
        const std::optional<qint64> media45 = 45'000;
        QTest::newRow("first 60 s of 45 s is the whole media")
            << media45 << int(Q::First60) << std::optional<TrimRange>() << qint64(0) << qint64(45'000);
        QTest::newRow("last 30 s of 45 s") << media45 << int(Q::Last30)
                                           << std::optional<TrimRange>(TrimRange{15'000, 45'000}) << qint64(15'000)
                                           << qint64(45'000);
        QTest::newRow("first 30 s of 45 s") << media45 << int(Q::First30)
                                            << std::optional<TrimRange>(TrimRange{0, 30'000}) << qint64(0)
                                            << qint64(30'000);
        QTest::newRow("last 30 s of 20 s is the whole media")
            << std::optional<qint64>(20'000) << int(Q::Last30) << std::optional<TrimRange>() << qint64(0)
            << qint64(20'000);
        QTest::newRow("no duration runs over 60 s")
            << std::optional<qint64>() << int(Q::First30) << std::optional<TrimRange>(TrimRange{0, 30'000})
            << qint64(0) << qint64(30'000);
    }
    void trimQuickButtonsSetTheWindow()
    {
        QFETCH(std::optional<qint64>, durationMs);
        QFETCH(int, quick);
        QFETCH(std::optional<TrimRange>, reported);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        Reports reports;
        // The panel starts on another window, 1000 to 2000, so the expected values can come only
        // from the button. One press must also give one report, not one for each thumb.
        const auto panel = trimPanel(durationMs, reports, TrimRange{1000, 2000});
        panel->applyQuick(TrimPanelState::Quick(quick));
        QCOMPARE(reports.count, 1);
        QCOMPARE(reports.trim, reported);
        QCOMPARE(qint64(panel->start()), start);
        QCOMPARE(qint64(panel->end()), end);
    }

    // Opening a panel reports nothing, whatever it starts from; otherwise just looking at the tool
    // would change the kept edits. An unknown length falls back to 60,000, while a known length of
    // 0 stays 0.
    void trimPanelStartsFromWhatItIsGiven()
    {
        Reports reports;
        const auto none = trimPanel(std::nullopt, reports);
        QCOMPARE(none->upperBound(), 60'000.0);
        QCOMPARE(none->end(), 60'000.0);
        const auto empty = trimPanel(0, reports);
        QCOMPARE(empty->upperBound(), 0.0);
        QCOMPARE(empty->end(), 0.0);
        // A range left from a longer media: the thumb stops at the track's end.
        const auto left = trimPanel(20'000, reports, TrimRange{5000, 50'000});
        QCOMPARE(left->end(), 50'000.0);
        QCOMPARE(left->shownEnd(), 20'000.0);
        QCOMPARE(reports.count, 0);
        // Slider positions are fractions and are rounded to whole milliseconds: 4999.6 becomes
        // 5000 and 10,000.2 becomes 10,000. From here on the range fits the 20 s track.
        left->moveSlider(4999.6, 10'000.2);
        QCOMPARE(reports.trim, std::optional<TrimRange>(TrimRange{5000, 10'000}));
    }

    void trimFieldsRefuseAWindowThatIsNotOne()
    {
        Reports reports;
        const auto panel = trimPanel(45'000, reports, TrimRange{10'000, 20'000});
        // The field goes on showing the refused text unless it is told to read the value again.
        // That is why windowChanged is counted here even though the window itself stays the same.
        QSignalSpy rewritten(panel.get(), &TrimPanelState::windowChanged);
        QVERIFY(!panel->commitEnd(u"0:10"_qs));   // end equal to start
        QVERIFY(!panel->commitEnd(u"0:46"_qs));   // beyond the media
        QVERIFY(!panel->commitStart(u"0:20"_qs)); // start equal to end
        QVERIFY(!panel->commitStart(u"0:75"_qs)); // unreadable
        QCOMPARE(reports.count, 0);
        // Each refusal rewrites the field with the value in force.
        QCOMPARE(rewritten.count(), 4);
        QCOMPARE(panel->endText(), u"00:00:20"_qs);
        // The end goes to the very end of the media, which is allowed, and gives the range 10,000
        // to 45,000. Moving the start to 0 then covers the whole 45 s, so the second report is an
        // empty range.
        QVERIFY(panel->commitEnd(u"0:45"_qs));
        QVERIFY(panel->commitStart(u"0"_qs));
        QCOMPARE(reports.count, 2);
        QCOMPARE(reports.trim, std::optional<TrimRange>());
    }

    // What is reported is an even-sized rectangle inside 1920×1080. Width 1081 becomes 1080, and x
    // 1919 becomes 1918 so that 2 pixels of width remain. At y 101 there are 1080 − 101 = 979 rows
    // left, which gives 978; y itself may stay odd.
    void cropFieldsReportTheLimitedRectangle_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("y");
        QTest::addColumn<CropConfig>("reported");
        QTest::addColumn<double>("previewHeight");
        using F = CropPanelState::Field;
        QTest::newRow("width 1081") << int(F::Width) << u"1081"_qs << u"0"_qs << CropConfig{0, 0, 1080, 1080}
                                    << 112.5;
        QTest::newRow("x 1919") << int(F::X) << u"1919"_qs << u"0"_qs << CropConfig{1918, 0, 2, 1080} << 112.5;
        QTest::newRow("height cleared at y 0") << int(F::Height) << u""_qs << u"0"_qs
                                               << CropConfig{0, 0, 1920, 1080} << 112.5;
        QTest::newRow("height cleared at y 101") << int(F::Height) << u""_qs << u"101"_qs
                                                 << CropConfig{0, 101, 1920, 978} << 112.5;
        QTest::newRow("height 1080 at y 100") << int(F::Height) << u"1080"_qs << u"100"_qs
                                              << CropConfig{0, 100, 1920, 980} << 112.5;
        // Letters are removed and the digits joined, so 7a2b0 is read as 720. The preview is drawn
        // at 200/1920 of the frame, which makes 720 × 200 / 1920 = 75 high, and 112.5 for the full
        // 1080.
        QTest::newRow("letters are dropped") << int(F::Height) << u"7a2b0"_qs << u"0"_qs
                                             << CropConfig{0, 0, 1920, 720} << 75.0;
        // The number is beyond a signed 64-bit integer. It counts like a cleared field and gives
        // the default width of 1920.
        QTest::newRow("20 pasted digits count as the default")
            << int(F::Width) << u"12345678901234567890"_qs << u"0"_qs << CropConfig{0, 0, 1920, 1080} << 112.5;
    }
    void cropFieldsReportTheLimitedRectangle()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, y);
        QFETCH(CropConfig, reported);
        QFETCH(double, previewHeight);
        Reports reports;
        const auto panel = cropPanel(reports);
        QCOMPARE(panel->width(), u"1920"_qs);
        QCOMPARE(reports.count, 0);
        // y is typed first because the height limit depends on it. Only the last report is
        // compared, after both edits are in.
        panel->edit(CropPanelState::Field::Y, y);
        panel->edit(CropPanelState::Field(field), typed);
        QCOMPARE(reports.crop, std::optional<CropConfig>(reported));
        // The preview draws what was typed, limits not applied.
        QCOMPARE(panel->preview().height(), previewHeight);
    }

    // A narrower crop is centred in the reference frame. For 9:16 the width is 1080 × 9 / 16 =
    // 607.5, taken as 608, and x is (1920 − 608) / 2 = 656. The watermark preset keeps x and y at
    // 0 and leaves out the lowest 50 rows.
    void cropPresetsWriteTheFields_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<CropConfig>("crop");
        using P = CropPanelState::Preset;
        QTest::newRow("16:9 is still a crop") << int(P::Wide) << CropConfig{0, 0, 1920, 1080};
        QTest::newRow("9:16") << int(P::Tall) << CropConfig{656, 0, 608, 1080};
        QTest::newRow("1:1") << int(P::Square) << CropConfig{420, 0, 1080, 1080};
        QTest::newRow("4:3") << int(P::Classic) << CropConfig{240, 0, 1440, 1080};
        QTest::newRow("TikTok watermark") << int(P::Tiktok) << CropConfig{0, 0, 1920, 1030};
    }
    void cropPresetsWriteTheFields()
    {
        QFETCH(int, preset);
        QFETCH(CropConfig, crop);
        Reports reports;
        const auto panel = cropPanel(reports);
        // Puts the panel in a state that matches none of the presets, so a preset that failed to
        // write x would leave the 5 behind.
        panel->edit(CropPanelState::Field::X, u"5"_qs);
        panel->applyPreset(CropPanelState::Preset(preset));
        QCOMPARE(reports.crop, std::optional<CropConfig>(crop));
        QCOMPARE(panel->x(), QString::number(crop.x));
        QCOMPARE(panel->width(), QString::number(crop.width));
        // Reset reports no crop, whereas the 16:9 preset reports one with the same full rectangle.
        // The fields alone cannot tell the two apart.
        panel->applyPreset(CropPanelState::Preset::Reset);
        QCOMPARE(reports.crop, std::optional<CropConfig>());
        QCOMPARE(panel->height(), u"1080"_qs);
    }

    // The crop is cut to fit the real frame and not scaled to it. In 1280×720 the 9:16 crop ends
    // at 656 + 608 = 1264 and keeps its width; only the height drops to 720. The watermark crop is
    // larger than that frame in both directions and becomes the whole of it. An origin beyond the
    // frame is pulled back to leave 2 pixels: 641 − 2 = 639.
    void cropsComeInsideTheRealFrame_data()
    {
        QTest::addColumn<CropConfig>("crop");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<CropConfig>("job");
        QTest::newRow("9:16 in 1280x720") << CropConfig{656, 0, 608, 1080} << QSize(1280, 720)
                                          << CropConfig{656, 0, 608, 720};
        QTest::newRow("TikTok in 1280x720") << CropConfig{0, 0, 1920, 1030} << QSize(1280, 720)
                                            << CropConfig{0, 0, 1280, 720};
        QTest::newRow("x past an odd frame") << CropConfig{1900, 10, 20, 20} << QSize(641, 361)
                                             << CropConfig{639, 10, 2, 20};
        // A default QSize is −1×−1 and stands for an unknown size. The crop then passes through
        // unchanged, since there is nothing to fit it to.
        QTest::newRow("frame unknown") << CropConfig{656, 0, 608, 1080} << QSize() << CropConfig{656, 0, 608, 1080};
    }
    void cropsComeInsideTheRealFrame()
    {
        QFETCH(CropConfig, crop);
        QFETCH(QSize, frame);
        QFETCH(CropConfig, job);
        QCOMPARE(cropWithinFrame(crop, frame.width(), frame.height()), job);
    }

    // Neutral is 0 for the first row and 1 for the other three, and a value at neutral is reported
    // as empty. Moving contrast to 1.5 and back to 1.0 therefore ends without an edit, not with an
    // edit of 1.0.
    void adjustmentsReportValuesAwayFromNeutral()
    {
        QList<AdjustmentsPanelState::Values> reports;
        AdjustmentsPanelState panel({}, [&reports](AdjustmentsPanelState::Values values) { reports.append(values); });
        QStringList texts;
        for (const QuickEditAdjustmentRow& row : panel.rows())
            texts.append(row.text);
        QCOMPARE(texts, (QStringList{u"0.00"_qs, u"1.00"_qs, u"1.00"_qs, u"1.00"_qs}));
        QVERIFY(reports.isEmpty());
        panel.move(1, 1.5);
        QCOMPARE(reports.last().contrast, std::optional<double>(1.5));
        panel.move(1, 1.0);
        QCOMPARE(reports.last().contrast, std::optional<double>());
        // The value and the thumb may differ: the text keeps 0.05 while the thumb rests at 0.1,
        // the low end of the slider.
        panel.move(3, 0.05); // below the slider, shown at its end
        QCOMPARE(panel.rows()[3].shown, 0.1);
        QCOMPARE(panel.rows()[3].text, u"0.05"_qs);
        panel.reset();
        QCOMPARE(reports.last(), AdjustmentsPanelState::Values{});
    }

    // The gain moves in steps of 0.5 and is held between −20 and +20. So 0.2 falls to 0 and is
    // reported as no gain, and −25 becomes −20. The warning starts above +10, not at it.
    void volumeGainsShowAndReport_data()
    {
        QTest::addColumn<double>("slider");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<std::optional<double>>("reported");
        QTest::newRow("+3") << 3.0 << u"+3.0 dB"_qs << false << std::optional<double>(3);
        QTest::newRow("-6") << -6.0 << u"-6.0 dB"_qs << false << std::optional<double>(-6);
        QTest::newRow("+10 warns not") << 10.0 << u"+10.0 dB"_qs << false << std::optional<double>(10);
        QTest::newRow("one step above +10 warns") << 10.5 << u"+10.5 dB"_qs << true << std::optional<double>(10.5);
        QTest::newRow("near zero is none") << 0.2 << u"0 dB"_qs << false << std::optional<double>();
        QTest::newRow("lowest step") << -25.0 << u"-20.0 dB"_qs << false << std::optional<double>(-20);
        QTest::newRow("highest step") << 20.0 << u"+20.0 dB"_qs << true << std::optional<double>(20);
    }
    void volumeGainsShowAndReport()
    {
        QFETCH(double, slider);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        QFETCH(std::optional<double>, reported);
        // 99 is not a gain any row expects. If the callback were never called, the check for an
        // empty report would fail instead of passing by chance.
        std::optional<double> last = 99;
        VolumePanelState panel(std::nullopt, [&last](std::optional<double> gain) { last = gain; });
        QCOMPARE(panel.gainText(), u"0 dB"_qs);
        QVERIFY(!panel.clipWarning());
        panel.moveSlider(slider);
        QCOMPARE(panel.gainText(), text);
        QCOMPARE(panel.clipWarning(), warning);
        QCOMPARE(last, reported);
    }

    // Edits outlive the panel: another opening, another video and an export.
    void editsAreKeptAcrossOpeningsAndMedia()
    {
        EditFixture fixture;
        fixture.state->begin();
        // Only the selected tool has a panel. Once another tool is selected trim() is null, and a
        // panel pointer taken earlier must not be used any more.
        QVERIFY(fixture.state->trim());
        fixture.state->trim()->applyQuick(TrimPanelState::Quick::First30);
        fixture.state->selectTool(int(QuickEditTool::volume));
        QVERIFY(!fixture.state->trim());
        fixture.state->volume()->setGain(3);
        fixture.state->end();
        fixture.state->setDownload(EditFixture::download(u"/media"_qs, u"Other.mp4"_qs, 600));
        fixture.state->begin();
        // A new opening starts on the trim tool again, even though volume was selected last. The
        // 30 s window was set on a 45 s video and is found unchanged on one of 600 s.
        QCOMPARE(fixture.state->tool(), int(QuickEditTool::trim));
        QCOMPARE(fixture.state->trim()->end(), 30'000.0);
        fixture.state->selectTool(int(QuickEditTool::volume));
        QCOMPARE(fixture.state->volume()->gain(), 3.0);
        QCOMPARE(fixture.edits->config.trim, std::optional<TrimRange>(TrimRange{0, 30'000}));
        QCOMPARE(fixture.edits->config.volumeDb, std::optional<double>(3));
    }

    void exportFollowsFfmpegAvailability()
    {
        EditFixture fixture;
        QSignalSpy changed(fixture.state.get(), &QuickEditState::canExportChanged);
        // ffmpeg starts as available in the fixture, so each of the two calls is a real change and
        // gives one signal.
        fixture.ffmpeg->set(false);
        QVERIFY(!fixture.state->canExport());
        fixture.ffmpeg->set(true);
        QVERIFY(fixture.state->canExport());
        QCOMPARE(changed.count(), 2);
    }

    void exportAnswers_data()
    {
        QTest::addColumn<int>("failure"); // -1 none, else a reason; 99 another error
        QTest::addColumn<QString>("error");
        QTest::newRow("queued") << -1 << QString();
        QTest::newRow("input missing") << int(ConversionAdmissionReason::inputMissing)
                                       << u"converter.errors.batchInputMissing"_qs;
        QTest::newRow("output unavailable") << int(ConversionAdmissionReason::outputUnavailable)
                                            << u"converter.errors.outputUnavailable"_qs;
        QTest::newRow("gate closed") << 99 << u"errors.unexpectedError"_qs;
    }
    // An accepted export shows one message and asks to close the panel; a refused one shows its
    // error and leaves the panel open. An error that is not an admission refusal gets the general
    // text.
    void exportAnswers()
    {
        QFETCH(int, failure);
        QFETCH(QString, error);
        EditFixture fixture;
        // 99 has to be tested first, because it would also pass the check for 0 or more and be
        // turned into an admission reason.
        if (failure == 99)
            fixture.queue->failure = std::make_exception_ptr(std::runtime_error("closed"));
        else if (failure >= 0)
            fixture.queue->failure = std::make_exception_ptr(
                ConversionAdmissionException(ConversionAdmissionReason(failure), u"refused"_qs));
        fixture.state->begin();
        QSignalSpy closed(fixture.state.get(), &QuickEditState::closeRequested);
        fixture.state->exportEdit();
        // exportEdit() returns before the export is over, so both the queue call and the message
        // have to be waited for.
        QTRY_COMPARE(fixture.queue->calls.size(), 1);
        // No edit: a plain conversion of the played file to mp4.
        QCOMPARE(fixture.queue->calls[0].input, u"/media/Trip.mp4"_qs);
        QCOMPARE(fixture.queue->calls[0].config, ConversionConfig());
        QTRY_COMPARE(fixture.infos.size() + fixture.errors.size(), 1);
        QCOMPARE(closed.count(), error.isEmpty() ? 1 : 0);
        QCOMPARE(fixture.errors, error.isEmpty() ? QStringList() : QStringList{AppLocalizations::tr(error)});
    }

    // The order matters: the export is started, the panel is ended while the answer is still open,
    // and only then is the task waited for. The queue refuses the input, which in an open panel
    // would show an error.
    void anAnswerForAClosedPanelShowsNothing()
    {
        EditFixture fixture;
        fixture.queue->failure = std::make_exception_ptr(
            ConversionAdmissionException(ConversionAdmissionReason::inputMissing, u"gone"_qs));
        fixture.queue->late = true;
        fixture.state->begin();
        auto exporting = fixture.state->exportTask();
        fixture.state->end();
        waitTask(std::move(exporting));
        QVERIFY(fixture.errors.isEmpty());
    }

    // The panel as a person sees it: 520 px at the right of a 1280 px
    // window, the tools switched from the toolbar, typing into a crop field,
    // and the close button; shots in dark, light and Arabic.
    void theOverlayShowsEachTool_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << u"en"_qs << true;
        QTest::newRow("light") << u"en"_qs << false;
        QTest::newRow("arabic") << u"ar"_qs << true;
    }
    void theOverlayShowsEachTool()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        const auto translations = installTranslations(language);
        EditFixture fixture;
        const auto view = overlayView(fixture.state.get(), dark);
        QVERIFY(view);
        QQuickItem* panel = findItem(view->contentItem(), u"quick_edit_panel"_qs);
        QVERIFY(panel);
        // 42 % of 1280 is 537.6, lowered to 520. The left edge is therefore at 1280 − 520 = 760,
        // or at 0 in Arabic, where the layout is mirrored.
        QCOMPARE(panel->width(), 520.0);
        const QRectF placed = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        QCOMPARE(placed.left(), language == u"ar"_qs ? 0.0 : 760.0);
        QQuickItem* overlay = findItem(view->contentItem(), u"quick_edit_overlay"_qs);
        QCOMPARE(overlay->property("captionControls").toBool(), language != u"ar"_qs);
        QTRY_VERIFY(findItem(view->contentItem(), u"quick_edit_trim_slider"_qs));
        shoot(*view, u"quick_edit_trim_"_qs + QString::fromLatin1(QTest::currentDataTag()));
        const QStringList tools{u"crop"_qs, u"adjust"_qs, u"volume"_qs};
        for (const QString& tool : tools) {
            QQuickItem* button = findItem(view->contentItem(), u"quick_edit_tool_"_qs + tool);
            QVERIFY(button);
            // A real click at the middle of the button in scene coordinates. It finds the button
            // in the mirrored layout too, and it fails if something else covers it.
            QTest::mouseClick(view.get(), Qt::LeftButton, {},
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            // The list leaves out trim, which is already on screen, so crop, adjust and volume are
            // expected as tools 1, 2 and 3.
            QTRY_COMPARE(fixture.state->tool(), int(tools.indexOf(tool)) + 1);
            if (tool == u"crop"_qs) {
                QQuickItem* width = nullptr;
                QTRY_VERIFY((width = findItem(view->contentItem(), u"quick_edit_crop_width"_qs)));
                width->forceActiveFocus();
                // Without the selection the typed characters would join the width already in the
                // field instead of replacing it.
                QMetaObject::invokeMethod(width, "selectAll");
                for (const char typed : {'1', 'x', '0', '8', '1'})
                    QTest::keyClick(view.get(), typed);
                // The x is dropped, which leaves 1081. The kept crop has the even width 1080,
                // while the field still shows what was typed, so limiting must not write back into
                // a field being edited.
                QTRY_COMPARE(fixture.edits->config.crop, std::optional<CropConfig>(CropConfig{0, 0, 1080, 1080}));
                QCOMPARE(width->property("text").toString(), u"1081"_qs);
            }
            if (tool == u"volume"_qs) {
                QQuickItem* ten = nullptr;
                QTRY_VERIFY((ten = findItem(view->contentItem(), u"quick_edit_volume_10"_qs)));
                press(ten);
                QTRY_COMPARE(fixture.edits->config.volumeDb, std::optional<double>(10));
            }
            shoot(*view, u"quick_edit_"_qs + tool + u"_"_qs + QString::fromLatin1(QTest::currentDataTag()));
        }
        // closed is declared in QML and has no C++ member to point to, hence the string form of
        // the signal.
        QSignalSpy closed(view->rootObject(), SIGNAL(closed()));
        press(findItem(view->contentItem(), u"quick_edit_close_button"_qs));
        QCOMPARE(closed.count(), 1);
        waitTask(translations->setLanguage(u"en"_qs));
    }

    // Real exports of a 1280×720 clip through the queue and ffmpeg: the crop
    // of the 1920×1080 reference frame is brought inside the smaller input,
    // and an existing output is never replaced.
    void exportsThroughTheQueue_data()
    {
        QTest::addColumn<int>("preset");
        QTest::newRow("9:16") << int(CropPanelState::Preset::Tall);
        QTest::newRow("TikTok watermark") << int(CropPanelState::Preset::Tiktok);
    }
    void exportsThroughTheQueue()
    {
        QFETCH(int, preset);
        ConversionQueueFixture fixture;
        const QString clip = makeClip(fixture.dir.path(), u"Trip.mp4"_qs,
                                      QStringList{u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                                                  u"testsrc2=size=1280x720:rate=25:duration=4"_qs}
                                          + testAudio(4)
                                          + QStringList{u"-c:v"_qs, u"libx264"_qs, u"-preset"_qs, u"ultrafast"_qs,
                                                        u"-pix_fmt"_qs, u"yuv420p"_qs, u"-c:a"_qs, u"aac"_qs},
                                      4);
        // Takes the name the export would choose first. The new file must then be called
        // Trip_trimmed_1.mp4, and the bytes written here must still be there at the end.
        QFile taken(fixture.path(u"Trip_trimmed.mp4"_qs));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("kept");
        taken.close();
        auto& queue = fixture.open(1);
        QuickEditServices services;
        services.config = std::make_shared<KeptEdits>();
        // The adapter wants a shared pointer, but the queue belongs to the fixture. The empty
        // deleter keeps the last shared owner from destroying it.
        services.queue = conversionQuickEditQueue(std::shared_ptr<ConversionQueueNotifier>(&queue, [](auto*) {}));
        services.ffmpegAvailable->set(true);
        services.window = std::make_shared<RecordingHostWindow>(std::make_shared<QtTimerSource>());
        QuickEditState state(services);
        // The second argument supplies the real frame size, so crops made on the 1920×1080
        // reference can be fitted into 1280×720 when the job is built.
        state.setDownload(EditFixture::download(fixture.dir.path(), u"Trip.mp4"_qs, 4), [] { return QSize(1280, 720); });
        state.begin();
        state.trim()->commitEnd(u"0:02"_qs);
        state.selectTool(int(QuickEditTool::crop));
        state.crop()->applyPreset(CropPanelState::Preset(preset));
        state.selectTool(int(QuickEditTool::volume));
        state.volume()->setGain(3);
        QSignalSpy closed(&state, &QuickEditState::closeRequested);
        waitTask(state.exportTask());
        // The panel asks to close once the job is accepted, not when the conversion is done. That
        // is why the job itself is waited for separately below.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(queue.state().jobs.size(), 1);
        const QString id = queue.state().jobs[0].id;
        QCOMPARE(queue.state().jobs[0].outputPath, fixture.path(u"Trip_trimmed_1.mp4"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(isFinishedConversion(fixture.job(id).status), kConversionWaitMs);
        // The wait above ends at any finished status. This line tells a completed job from the
        // others and prints the job's own error message.
        QVERIFY2(fixture.job(id).status == ConversionStatus::completed, qPrintable(fixture.job(id).errorMessage.value_or(QString())));
        QFile kept(fixture.path(u"Trip_trimmed.mp4"_qs));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        const QJsonObject probe = QJsonDocument::fromJson(probeJson(fixture.path(u"Trip_trimmed_1.mp4"_qs))).object();
        // The end was set to 2 s on a clip of 4 s. An export that ignored the trim would be 2 s
        // off, far outside the tolerance of 0.3.
        QVERIFY(qAbs(probedDuration(probe) - 2.0) < 0.3);
        const QJsonObject video = videoStream(probe);
        QVERIFY(video.value(u"width"_qs).toInt() <= 1280);
        QVERIFY(video.value(u"height"_qs).toInt() <= 720);
        // With no video stream both sizes would read as 0 and pass the two upper limits. This
        // check makes such an output fail.
        QVERIFY(video.value(u"width"_qs).toInt() > 0);
    }
};

// Registers the class with the test program. The .moc include has to follow the class, because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
KORVEL_TEST_CLASS(TstQuickEdit);
#include "tst_quick_edit.moc"
