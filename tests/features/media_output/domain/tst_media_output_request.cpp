/*
 * Exercises a media output request, content ranges and subtitle windows as value types, with no
 * media files and no process started. The request is checked through its validity rules and its
 * versioned JSON form. The range and window types are checked by how they cut a timeline and by
 * the exact ffmpeg-style argument lists they build. Times are integer microseconds and become
 * six-decimal seconds only in the argument text. Rejections are mostly matched by exception type
 * and exact message, so rewording an error breaks tests. Each test builds its own values, so they
 * can run in any order.
 */
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/media_output/domain/media_output_request.h"
#include "media_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Sets only the container and leaves the other fields at their defaults, so a test changes just
// what it is about. With "mp4" the result passes check(), which makes it a valid base for the
// malformed JSON cases.
MediaOutputRequest request(const QString& container = QStringLiteral("mp4"))
{
    MediaOutputRequest r;
    r.container = container;
    return r;
}
} // namespace

class MediaOutputRequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with requestCheck() through the _data suffix. Values are streamed in
    // column order, and QFETCH looks columns up by name and type, so a renamed or retyped column
    // has to change in both functions.
    void requestCheck_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<bool>("target");
        // In the three numeric columns -1 means "leave the field unset", because a row cannot
        // stream an absent value.
        QTest::addColumn<qint64>("crf");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<qint64>("kbps");
        QTest::addColumn<bool>("valid");
        QTest::newRow("mp4") << "mp4" << false << false << false << qint64(-1) << qint64(-1) << qint64(-1) << true;
        QTest::newRow("m4a audio") << "m4a" << true << false << false << qint64(-1) << qint64(-1) << qint64(128) << true;
        QTest::newRow("upper case") << "MP4" << false << false << false << qint64(-1) << qint64(-1) << qint64(-1) << false;
        QTest::newRow("dot") << "mp.4" << false << false << false << qint64(-1) << qint64(-1) << qint64(-1) << false;
        QTest::newRow("space") << "mp4 " << false << false << false << qint64(-1) << qint64(-1) << qint64(-1) << false;
        // This row and the next differ only in the target: a playback profile with mkv is rejected
        // without one and accepted once one is set.
        QTest::newRow("profile mkv") << "mkv" << false << true << false << qint64(-1) << qint64(-1) << qint64(-1) << false;
        QTest::newRow("profile mkv target") << "mkv" << false << true << true << qint64(-1) << qint64(-1) << qint64(-1) << true;
        // Audio-only output may carry a bitrate, as in the m4a row above, but neither a video
        // height nor a playback target.
        QTest::newRow("audio with height") << "m4a" << true << false << false << qint64(-1) << qint64(720) << qint64(-1) << false;
        QTest::newRow("audio with target") << "m4a" << true << false << true << qint64(-1) << qint64(-1) << qint64(-1) << false;
        // 63 is the highest accepted CRF; the next row shows 64 failing.
        QTest::newRow("crf 63") << "mp4" << false << false << false << qint64(63) << qint64(-1) << qint64(-1) << true;
        QTest::newRow("crf 64") << "mp4" << false << false << false << qint64(64) << qint64(-1) << qint64(-1) << false;
        // Zero is not the unset marker, so it really reaches the request and is rejected as a
        // bitrate.
        QTest::newRow("kbps 0") << "mp4" << false << false << false << qint64(-1) << qint64(-1) << qint64(0) << false;
    }
    void requestCheck()
    {
        QFETCH(QString, container);
        QFETCH(bool, audioOnly);
        QFETCH(bool, profile);
        QFETCH(bool, target);
        QFETCH(qint64, crf);
        QFETCH(qint64, height);
        QFETCH(qint64, kbps);
        QFETCH(bool, valid);
        auto r = request(container);
        r.audioOnly = audioOnly;
        r.playbackProfile = profile;
        // The flag always selects ios, so these rows do not cover other targets; android appears
        // in the JSON test.
        if (target)
            r.playbackTarget = PlaybackPlatformTarget::ios;
        if (crf >= 0)
            r.videoCrf = crf;
        if (height >= 0)
            r.videoHeight = height;
        if (kbps >= 0)
            r.audioBitrateKbps = kbps;
        // An empty string stands for "no FormatError", so a row asserts only whether check()
        // accepts the request, not which message it gives.
        QCOMPARE(failure<FormatError>([&] { r.check(); }).isEmpty(), valid);
    }

    void requestJson()
    {
        auto r = request();
        r.playbackTarget = PlaybackPlatformTarget::android;
        r.audioBitrateKbps = 160;
        r.subtitleDelivery = MediaSubtitleDelivery::sidecar;
        const Json json = r.toJson();
        // Comparing the dumped text rather than parsed objects also pins the key order and the
        // rule that unset optionals are written as null instead of being left out.
        QCOMPARE(QString::fromStdString(json.dump()),
                 QStringLiteral(R"({"container":"mp4","audioOnly":false,"playbackProfile":false,"playbackTarget":"android",)"
                                R"("videoCodec":null,"audioCodec":null,"videoCrf":null,"videoHeight":null,"audioBitrateKbps":160,)"
                                R"("audioSampleRate":null,"chapters":false,"cover":false,"coverSidecar":false,"subtitleDelivery":"sidecar"})"));
        QVERIFY(MediaOutputRequest::fromJson(json) == r);
        // This request holds settings that version 1 refuses to carry, so writing it throws
        // instead of silently dropping them. The plain request further down does convert to
        // version 1.
        QCOMPARE(failure<FormatError>([&] { r.toJson(1); }), QStringLiteral("Output intent cannot be downgraded"));
        QCOMPARE(failure<FormatError>([&] { r.toJson(7); }), QStringLiteral("Unsupported media handoff version"));
        Json v1 = request().toJson(1);
        QVERIFY(!v1.contains("coverSidecar"));
        QVERIFY(MediaOutputRequest::fromJson(v1, 1) == request());
        // The key set must match the version exactly: an extra key fails even with the harmless
        // value false, and a missing key fails in the version 2 case below.
        v1["coverSidecar"] = false;
        QCOMPARE(failure<FormatError>([&] { MediaOutputRequest::fromJson(v1, 1); }), QStringLiteral("Missing or unknown media handoff field"));
        Json v2 = request().toJson(2);
        v2.erase("playbackTarget");
        QCOMPARE(failure<FormatError>([&] { MediaOutputRequest::fromJson(v2, 2); }), QStringLiteral("Missing or unknown media handoff field"));
        Json wrongType = request().toJson();
        // A numeric string is not converted to a number. Wrong types and unknown enum names raise
        // their own exception types, distinct from the FormatError used for bad structure.
        wrongType["videoCrf"] = "20";
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, MediaOutputRequest::fromJson(wrongType));
        Json unknownTarget = request().toJson();
        unknownTarget["playbackTarget"] = "linux";
        QVERIFY_THROWS_EXCEPTION(ArgumentError, MediaOutputRequest::fromJson(unknownTarget));
        Json nullDelivery = request().toJson();
        // Unlike the optional fields, subtitleDelivery must hold a value, so null counts as a
        // wrong type.
        nullDelivery["subtitleDelivery"] = nullptr;
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, MediaOutputRequest::fromJson(nullDelivery));
        Json invalid = request().toJson();
        // The JSON is well formed here, so this shows that parsing also applies the container rule
        // from the table above.
        invalid["container"] = "MP4";
        QCOMPARE(failure<FormatError>([&] { MediaOutputRequest::fromJson(invalid); }), QStringLiteral("Invalid output request"));
    }

    void ranges()
    {
        QCOMPARE(failure<FormatError>([] { MediaContentRange::fromJson(Json::parse(R"({"startUs":1,"endUs":2,"x":3})")); }),
                 QStringLiteral("Invalid content range fields"));
        QCOMPARE(failure<FormatError>([] { MediaContentRange::fromJson(Json::parse(R"({"startUs":1.5,"endUs":2})")); }),
                 QStringLiteral("Invalid content range fields"));
        // The end must lie after the start; an empty range is refused.
        QCOMPARE(failure<FormatError>([] { MediaContentRange::fromJson(Json::parse(R"({"startUs":5,"endUs":5})")); }),
                 QStringLiteral("Invalid content range"));
        QCOMPARE(QString::fromStdString(MediaContentRange(1, 2).toJson().dump()), QStringLiteral(R"({"startUs":1,"endUs":2})"));
        // The arguments are total duration, removed intervals and an optional selection. The
        // removal from 8 s to 12 s is cut at the 10 s duration, leaving 2 s to 8 s.
        QCOMPARE(MediaContentRange::retained(10000000, {{0, 2000000}, {8000000, 12000000}}, std::nullopt),
                 (QList<MediaContentRange>{{2000000, 8000000}}));
        // Removals may arrive unsorted and overlapping. 1–3 s and 2–4 s merge into 1–4 s, and with
        // 6–7 s also gone, 0–1, 4–6 and 7–10 s remain.
        QCOMPARE(MediaContentRange::retained(10000000, {{6000000, 7000000}, {1000000, 3000000}, {2000000, 4000000}}, std::nullopt),
                 (QList<MediaContentRange>{{0, 1000000}, {4000000, 6000000}, {7000000, 10000000}}));
        QCOMPARE(MediaContentRange::retained(10000000, {}, MediaContentRange(2000000, 99000000)),
                 (QList<MediaContentRange>{{2000000, 10000000}}));
        // Removing everything is an error, not an empty list, so a caller never gets a result with
        // nothing to keep.
        QCOMPARE(failure<FormatError>([] { MediaContentRange::retained(10, {{0, 20}}, std::nullopt); }),
                 QStringLiteral("Content edits remove the entire selection"));
        QCOMPARE(failure<FormatError>([] { MediaContentRange::retained(0, {}, std::nullopt); }),
                 QStringLiteral("Invalid edit duration or interval count"));
        QCOMPARE(failure<FormatError>([] { MediaContentRange::retained(10, {}, MediaContentRange(20, 30)); }),
                 QStringLiteral("Empty content selection"));
    }

    void rangeArguments()
    {
        const MediaContentRange range(1500000, 4000000);
        // -t takes a length, not an end time: 4.0 - 1.5 = 2.5 s. The -map entries follow the order
        // of the given stream list, so {1, 0} puts input stream 1 first in the output.
        QCOMPARE(range.arguments(QStringLiteral("in.mp4"), QStringLiteral("out.mp4"), {1, 0}, false),
                 (QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-n"),
                              QStringLiteral("-ss"), QStringLiteral("1.500000"), QStringLiteral("-i"), QStringLiteral("in.mp4"),
                              QStringLiteral("-t"), QStringLiteral("2.500000"), QStringLiteral("-map"), QStringLiteral("0:1"),
                              QStringLiteral("-map"), QStringLiteral("0:0"), QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                              QStringLiteral("-map_chapters"), QStringLiteral("-1"), QStringLiteral("-c"), QStringLiteral("copy"),
                              QStringLiteral("-avoid_negative_ts"), QStringLiteral("make_zero"), QStringLiteral("out.mp4")}));
        // The last argument keeps source timestamps: -copyts appears and -t moves ahead of -i.
        // mid(4, 7) skips the four leading general options.
        const QStringList kept = range.arguments(QStringLiteral("in.mp4"), QStringLiteral("out.mp4"), {0}, true);
        QCOMPARE(kept.mid(4, 7), (QStringList{QStringLiteral("-copyts"), QStringLiteral("-ss"), QStringLiteral("1.500000"),
                                              QStringLiteral("-t"), QStringLiteral("2.500000"), QStringLiteral("-i"), QStringLiteral("in.mp4")}));
        // The value just before the output path is make_zero in the other mode; shifting
        // timestamps to zero would undo -copyts.
        QCOMPARE(kept[kept.size() - 2], QStringLiteral("disabled"));
        // Duplicate, empty and negative stream lists are all refused, as is writing onto the input
        // path below.
        for (const QList<int>& bad : {QList<int>{0, 0}, QList<int>{}, QList<int>{-1}})
            QCOMPARE(failure<ArgumentError>([&] { range.arguments(QStringLiteral("a"), QStringLiteral("b"), bad, false); }),
                     QStringLiteral("Invalid stream-copy edit"));
        QCOMPARE(failure<ArgumentError>([&] { range.arguments(QStringLiteral("a"), QStringLiteral("a"), {0}, false); }),
                 QStringLiteral("Invalid stream-copy edit"));
    }

    void subtitleWindows()
    {
        QCOMPARE(failure<FormatError>([] { MediaSubtitleWindow(0, 9007199254740992); }), QStringLiteral("Invalid subtitle window"));
        QCOMPARE(failure<FormatError>([] { MediaSubtitleWindow::fromJson(Json::parse(R"({"startUs":1})")); }),
                 QStringLiteral("Invalid subtitle window fields"));
        const MediaSubtitleWindow window(1000000, 3000000);
        const QStringList args = window.arguments(QStringLiteral("in.srt"), QStringLiteral("out.vtt"), QStringLiteral("vtt"));
        QCOMPARE(args[args.indexOf(QStringLiteral("-c:s")) + 1], QStringLiteral("webvtt"));
        QCOMPARE(args[args.indexOf(QStringLiteral("-f")) + 1], QStringLiteral("webvtt"));
        // Cues wholly outside 1–3 s are dropped, and the rest are clipped and shifted to start at
        // zero. A cue from 0.5 s to 1.5 s gets start max(0.5 - 1, 0) = 0 and duration 1.5 - 1 =
        // 0.5 s. The constants are lower case for noise and upper case for setts, as each filter
        // expects.
        QCOMPARE(args[args.indexOf(QStringLiteral("-bsf:s")) + 1],
                 QStringLiteral("noise=amount=0:drop='lte(pts+duration,1.000000/tb)+gte(pts,3.000000/tb)',"
                                "setts=pts='max(PTS-1.000000/TB,0)':dts='max(DTS-1.000000/TB,0)':"
                                "duration='min(PTS+DURATION,3.000000/TB)-max(PTS,1.000000/TB)'"));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, window.arguments(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("txt")));
        QCOMPARE(failure<ArgumentError>([&] { window.arguments(QStringLiteral("a"), QStringLiteral("a")); }),
                 QStringLiteral("Subtitle transformation requires distinct files"));

        // Each entry pairs an output offset with a source window: 1–2 s lands at 0 and 5–6 s at 1
        // s. Starts are tested from the first window and ends from the last, so a cue spanning the
        // gap collapses it. For 1.5–5.5 s the start is 0.5, the end 5.5 - 5 + 1 = 1.5, and the
        // duration 1 s.
        const QStringList piecewise = MediaSubtitleWindow::piecewiseArguments(
            QStringLiteral("in.srt"), QStringLiteral("out.srt"), {{0, MediaSubtitleWindow(1000000, 2000000)}, {1000000, MediaSubtitleWindow(5000000, 6000000)}});
        QCOMPARE(piecewise[piecewise.indexOf(QStringLiteral("-bsf:s")) + 1],
                 QStringLiteral("noise=amount=0:drop='not(gt(pts+duration,1.000000/tb)*lt(pts,2.000000/tb)+gt(pts+duration,5.000000/tb)*lt(pts,6.000000/tb))',"
                                "setts=pts='if(lt(PTS,2.000000/TB),max(PTS-1.000000/TB,0)+0.000000/TB,if(lt(PTS,6.000000/TB),max(PTS-5.000000/TB,0)+1.000000/TB,2.000000/TB))'"
                                ":dts='if(lt(DTS,2.000000/TB),max(DTS-1.000000/TB,0)+0.000000/TB,if(lt(DTS,6.000000/TB),max(DTS-5.000000/TB,0)+1.000000/TB,2.000000/TB))'"
                                ":duration='if(gt(PTS+DURATION,5.000000/TB),min(PTS+DURATION,6.000000/TB)-5.000000/TB+1.000000/TB,if(gt(PTS+DURATION,1.000000/TB),min(PTS+DURATION,2.000000/TB)-1.000000/TB+0.000000/TB,0))"
                                "-(if(lt(PTS,2.000000/TB),max(PTS-1.000000/TB,0)+0.000000/TB,if(lt(PTS,6.000000/TB),max(PTS-5.000000/TB,0)+1.000000/TB,2.000000/TB)))'"));
        // These windows are valid and disjoint in both source and output, so only their count of
        // 33 can cause the rejection.
        QList<SubtitleTimelineEntry> tooMany;
        for (int i = 0; i < 33; ++i)
            tooMany.append({i * 10, MediaSubtitleWindow(i * 10, i * 10 + 5)});
        QCOMPARE(failure<ArgumentError>([&] { MediaSubtitleWindow::piecewiseArguments(QStringLiteral("a"), QStringLiteral("b"), tooMany); }),
                 QStringLiteral("Unsupported subtitle timeline size"));
        // Overlap is judged on the output side: the first entry fills 0–10, and the second starts
        // at 5 although its source window is separate.
        QCOMPARE(failure<ArgumentError>([&] {
                     MediaSubtitleWindow::piecewiseArguments(QStringLiteral("a"), QStringLiteral("b"),
                                                             {{0, MediaSubtitleWindow(0, 10)}, {5, MediaSubtitleWindow(20, 30)}});
                 }),
                 QStringLiteral("Overlapping subtitle timeline"));
        // The offset is below the 2^53 bound rejected earlier, but adding the window length of 10
        // passes it, so the computed end is checked too.
        QCOMPARE(failure<ArgumentError>([&] {
                     MediaSubtitleWindow::piecewiseArguments(QStringLiteral("a"), QStringLiteral("b"),
                                                             {{9007199254740990, MediaSubtitleWindow(0, 10)}});
                 }),
                 QStringLiteral("Invalid timeline"));
        QCOMPARE(secondsText(1500000), QStringLiteral("1.500000"));
        // Small values keep their leading zeros, so 7 microseconds does not turn into 0.7 or an
        // exponent form.
        QCOMPARE(secondsText(7), QStringLiteral("0.000007"));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the .moc include that follows is needed to bring in
// its generated meta-object code.
KORVEL_TEST_CLASS(MediaOutputRequestTest);
#include "tst_media_output_request.moc"
