/*
 * Checks how cuts in a piece of media are moved to keyframes and how subtitles and chapters are
 * then placed on the shortened timeline. The tests feed hand-made probe results to EditBoundaries,
 * EditedTimeline and MediaContentRange, so no media file is read. Boundaries come first, snap
 * widens cuts to them, retained gives the spans left, and such spans with the probed parts give
 * the subtitle timeline that chapters are mapped through.
 */
#include "core/utils/json_fields.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/media_output/domain/edited_timeline.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// Ranges, windows and boundaries count whole microseconds, while probed starts, durations and
// chapter times are seconds in doubles.
constexpr qint64 kSecond = 1'000'000;

// An MP4 reports its duration from 0: a part that starts late ends at `duration`.
MediaOutputSource probed(double start, double duration, const QString& format = QStringLiteral("mov,mp4")) {
    MediaOutputSource source;
    source.formatName = format;
    source.startTime = start;
    source.duration = duration;
    return source;
}

// Mimics ffprobe's JSON, where times are decimal strings. The origin is stored as given, so a test
// can pass a start time such as inf.
Json frames(const QList<double>& times, const Json& origin = Json("0.000000")) {
    Json output = Json::object();
    output["format"] = Json::object();
    output["format"]["start_time"] = origin;
    output["frames"] = Json::array();
    for (const double time : times) {
        Json frame = Json::object();
        frame["best_effort_timestamp_time"] = QString::number(time, 'f', 6).toStdString();
        output["frames"].push_back(frame);
    }
    return output;
}

// Kept: 0-10 s and 20-30 s of a one-minute source, each cut into a part of its own.
QList<MediaContentRange> twoSpans() {
    return {MediaContentRange(0, 10 * kSecond), MediaContentRange(20 * kSecond, 30 * kSecond)};
}

// The second part is probed(20, 30): it starts at 20 s and ends at 30 s, so it holds 10 s and the
// edited file holds 20 s in all.
QList<SubtitleTimelineEntry> twoPartTimeline(double editedStart) {
    return EditedTimeline::subtitleTimeline(twoSpans(), probed(0, 60), probed(editedStart, 20),
                                            {probed(0, 10), probed(20, 30)});
}

// Gives the message of a DomainError, a fixed text for a JSON field of the wrong type and an empty
// string when f throws nothing; other exceptions pass through.
QString domainFailure(const std::function<void()>& f) {
    try {
        f();
    } catch (const DomainError& e) {
        return e.message();
    } catch (const JsonFieldTypeError&) {
        return QStringLiteral("type error");
    }
    return QString();
}

} // namespace

class EditedTimelineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundariesHoldTheEndsAndInnerKeyframes_data() {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("inner keyframes")
            << QList<double>{0, 4, 6} << "0" << QList<qint64>{0, 4 * kSecond, 6 * kSecond, 10 * kSecond};
        // Times are taken relative to the origin: 1.5 becomes 0 and merges with the start, 3.5
        // becomes 2 s, and the end is added at 10 s.
        QTest::newRow("shifted by the start")
            << QList<double>{1.5, 3.5} << "1.5" << QList<qint64>{0, 2 * kSecond, 10 * kSecond};
        // Times outside the media are dropped, yet the lookup counts as usable and the two ends
        // remain; an empty list is refused in the next test.
        QTest::newRow("all outside") << QList<double>{-1, 12} << "0" << QList<qint64>{0, 10 * kSecond};
    }
    void boundariesHoldTheEndsAndInnerKeyframes() {
        QFETCH(QList<double>, times);
        QFETCH(QString, origin);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(EditBoundaries::fromProbe(frames(times, Json(origin.toStdString())), true, 10 * kSecond),
                 expected);
    }

    void unusableLookupsAreRefused() {
        QCOMPARE(domainFailure([] { EditBoundaries::fromProbe(frames({}), true, 10 * kSecond); }),
                 QStringLiteral("Content edit boundaries are unavailable"));
        Json unreadable = frames({});
        unreadable["frames"].push_back(Json::object());
        QCOMPARE(domainFailure([&] { EditBoundaries::fromProbe(unreadable, true, 10 * kSecond); }),
                 QStringLiteral("Content edit boundaries are unavailable"));
        QCOMPARE(domainFailure([] { EditBoundaries::fromProbe(frames({1}, Json("inf")), true, 10 * kSecond); }),
                 QStringLiteral("Content boundary offset is not finite"));
        Json notAList = frames({1});
        notAList["frames"] = Json::object();
        QCOMPARE(domainFailure([&] { EditBoundaries::fromProbe(notAList, true, 10 * kSecond); }),
                 QStringLiteral("type error"));
        // Audio follows its packets.
        Json packets = Json::object();
        packets["packets"] = Json::array();
        packets["packets"].push_back(Json::object({{"pts_time", "2.0"}}));
        QCOMPARE(EditBoundaries::fromProbe(packets, false, 10 * kSecond),
                 (QList<qint64>{0, 2 * kSecond, 10 * kSecond}));
    }

    void cutsWidenToKeyframes() {
        const QList<qint64> b{0, 4 * kSecond, 6 * kSecond, 10 * kSecond};
        const auto snapped = EditBoundaries::snap(
            b, 10 * kSecond,
            {MediaContentRange(2 * kSecond, 5 * kSecond), MediaContentRange(11 * kSecond, 12 * kSecond)},
            MediaContentRange(5 * kSecond, 12 * kSecond));
        // The cut from 2 to 5 s grows outwards to 0 and 6 s, and the one from 11 s lies past the
        // end and disappears. The selection starts at the boundary before 5 s and is clamped to 10
        // s, so removing 0 to 6 s from 4 to 10 s leaves 6 to 10 s.
        QCOMPARE(snapped.cuts, (QList<MediaContentRange>{MediaContentRange(0, 6 * kSecond)}));
        QCOMPARE(snapped.selection, MediaContentRange(4 * kSecond, 10 * kSecond));
        QCOMPARE(MediaContentRange::retained(10 * kSecond, snapped.cuts, snapped.selection),
                 (QList<MediaContentRange>{MediaContentRange(6 * kSecond, 10 * kSecond)}));
        // With no keyframe inside, every cut takes the whole media.
        const auto whole = EditBoundaries::snap({0, 10 * kSecond}, 10 * kSecond,
                                                {MediaContentRange(kSecond, 2 * kSecond)}, {});
        // snap returns the cut widened from 1-2 s to 0-10 s without complaint; it is retained that
        // throws when nothing is left.
        QCOMPARE(domainFailure([&] { MediaContentRange::retained(10 * kSecond, whole.cuts, whole.selection); }),
                 QStringLiteral("Content edits remove the entire selection"));
    }

    void segmentsLandOneAfterAnother() {
        const QList<MediaContentRange> spans = twoSpans();
        const QList<SubtitleTimelineEntry> timeline = twoPartTimeline(0);
        QCOMPARE(timeline.size(), 2);
        QCOMPARE(timeline[0].outputStartUs, 0);
        QCOMPARE(timeline[0].window, MediaSubtitleWindow(0, 10 * kSecond));
        QCOMPARE(timeline[1].outputStartUs, 10 * kSecond);
        QCOMPARE(timeline[1].window, MediaSubtitleWindow(20 * kSecond, 30 * kSecond));
        const QList<MediaOutputChapter> chapters =
            EditedTimeline::chapters({{5, 25, QStringLiteral("across")}, {12, 18, QStringLiteral("cut")}},
                                     timeline, std::nullopt, spans);
        // "across" keeps 5-10 s from the first part and 20-25 s from the second, which plays from
        // 10 s on, so it ends at 15 s. "cut" lies wholly in the removed 10-20 s and vanishes.
        QCOMPARE(chapters, (QList<MediaOutputChapter>{{5, 15, QStringLiteral("across")}}));
        // One part keeps base 0 whatever the edited file's start.
        const auto single =
            EditedTimeline::subtitleTimeline({spans.first()}, probed(0, 60), probed(3, 10), {probed(0, 10)});
        QCOMPARE(single.first().outputStartUs, 0);
    }

    void anEditedStartKeepsSubtitlesAndChapters() {
        // The edited file starts 0.5 s in: what lies before it is left out,
        // everything after stays where it plays instead of being refused.
        const QList<MediaContentRange> spans = twoSpans();
        const QList<SubtitleTimelineEntry> timeline = twoPartTimeline(0.5);
        QCOMPARE(timeline.size(), 2);
        QCOMPARE(timeline[0].outputStartUs, 0);
        QCOMPARE(timeline[0].window, MediaSubtitleWindow(kSecond / 2, 10 * kSecond));
        // The first part loses the half second before the edited start, so the second begins at 10
        // - 0.5 = 9.5 s.
        QCOMPARE(timeline[1].outputStartUs, 9 * kSecond + kSecond / 2);
        QVERIFY(!MediaSubtitleWindow::piecewiseArguments(QStringLiteral("in.srt"), QStringLiteral("out.srt"),
                                                         timeline)
                     .isEmpty());
        const QList<MediaOutputChapter> chapters =
            EditedTimeline::chapters({{0, 25, QStringLiteral("all")}}, timeline, std::nullopt, spans);
        // 9.5 s remain of the first part and 5 s of the second, from 20 to 25 s, which gives 14.5
        // s.
        QCOMPARE(chapters, (QList<MediaOutputChapter>{{0, 14.5, QStringLiteral("all")}}));
    }

    void unreadableOriginsAreRefused() {
        MediaOutputSource noStart = probed(0, 20);
        noStart.startTime.reset();
        QCOMPARE(domainFailure([&] {
                     EditedTimeline::subtitleTimeline({MediaContentRange(0, kSecond)}, noStart, probed(0, 1),
                                                      {probed(0, 1)});
                 }),
                 QStringLiteral("Edited timeline origin is unreadable"));
    }

    void aTrimShowsItsSpanOfTheSource_data() {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("windowed");
        QTest::newRow("mp4") << "clip.mp4" << true;
        QTest::newRow("mka") << "clip.MKA" << true;
        QTest::newRow("m4a") << "clip.m4a" << false;
    }
    void aTrimShowsItsSpanOfTheSource() {
        QFETCH(QString, edited);
        QFETCH(bool, windowed);
        const QList<MediaContentRange> spans{MediaContentRange(30 * kSecond, 90 * kSecond)};
        const std::optional<MediaSubtitleWindow> window = EditedTimeline::contentWindow(
            true, false, false, edited, spans, probed(0, 120), probed(29.96, 60.04));
        QCOMPARE(window.has_value(), windowed);
        if (!window)
            return;
        // The window opens at the edited file's probed start, 29.96 s, rather than at the 30 s
        // asked for, and closes at 29.96 + 60.04 = 90 s.
        QCOMPARE(*window, MediaSubtitleWindow(29'960'000, 90 * kSecond));
        const QList<MediaOutputChapter> chapters =
            EditedTimeline::chapters({{20, 40, QStringLiteral("c")}}, {}, window, spans);
        QCOMPARE(chapters.size(), 1);
        // The chapter is clipped to the kept span, giving 30-40 s, and shifted by 29.96 s. The
        // tolerance absorbs rounding in the doubles.
        QVERIFY(qAbs(chapters[0].start - 0.04) < 1e-9);
        QVERIFY(qAbs(chapters[0].end - 10.04) < 1e-9);
    }
};

KORVEL_TEST_CLASS(EditedTimelineTest);
#include "tst_edited_timeline.moc"
