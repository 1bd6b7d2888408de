/*
 * Feeds ffprobe-style JSON and recorded fixtures to the source, stream and chapter parsers, then
 * checks the normalised fields and the values derived from them. Two outcomes are kept apart: a
 * field of the wrong JSON type throws, while a readable but meaningless value becomes absent. The
 * later slots take a parsed source and change single fields, so a different answer can be traced
 * to the input that moved.
 */
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/media_output/domain/media_probe.h"
#include "media_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class MediaProbeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsRealProbe()
    {
        const auto src = fixtureSource("h264_aac_720p", QStringLiteral("/w/clip.mp4"));
        QVERIFY(src.isMp4());
        QCOMPARE(src.streams.size(), 2);
        const auto& v = src.streams[0];
        QCOMPARE(v.codecName, QStringLiteral("h264"));
        QCOMPARE(v.profile, QStringLiteral("High"));
        QCOMPARE(v.level, 31);
        QCOMPARE(v.averageFrameRate, 30.0);
        QCOMPARE(v.dispositions, (std::set<QString>{QStringLiteral("default")}));
        QVERIFY(v.isPrimaryMedia());
        const auto& a = src.streams[1];
        QCOMPARE(a.sampleRate, 48000);
        QCOMPARE(a.channelLayout, QStringLiteral("stereo"));
        QVERIFY(!a.averageFrameRate); // "0/0"
        QCOMPARE(src.audioBitrateKbps(), std::nullopt); // a video is present
    }

    void streamRules()
    {
        const auto s = MediaOutputStream::fromJson(Json::parse(R"({"index":0,"codec_type":"video","codec_name":"h264",
            "codec_tag_string":"[0][0][0][0]","profile":" n/a ","avg_frame_rate":"0/0","r_frame_rate":"30000/1001",
            "side_data_list":[{"x":1},{"rotation":-90}],"sample_rate":"abc","level":-99,"nb_frames":"12",
            "tags":{"handler_name":"VideoHandler","BPS":"5000"},"bit_rate":"0"})"));
        // The first side-data entry has no rotation, so the second supplies it; -90 is brought
        // into the positive range as 360 - 90 = 270.
        QCOMPARE(s.rotation, 270);
        QCOMPARE(s.codecTag, std::nullopt);
        QCOMPARE(s.profile, std::nullopt);
        QCOMPARE(s.averageFrameRate, std::nullopt);
        // 30000/1001 is 29.97003, so the fraction is compared with a tolerance instead of exactly.
        QVERIFY(qAbs(*s.realFrameRate - 29.97) < 0.01);
        QCOMPARE(s.sampleRate, std::nullopt);
        QCOMPARE(s.level, std::nullopt);
        QCOMPARE(s.frameCount, 12);
        QCOMPARE(s.title, std::nullopt);
        // A bit rate of "0" counts as unknown, and the BPS tag then supplies 5000.
        QCOMPARE(s.bitRate, 5000);
        QCOMPARE(s.dispositions, std::nullopt);
        const auto titled = MediaOutputStream::fromJson(Json::parse(R"({"index":1,"tags":{"title":"","handler_name":"Commentary"}})"));
        // An empty title falls through to the handler name. The stock name VideoHandler above is
        // not taken as a title, while Commentary is.
        QCOMPARE(titled.title, QStringLiteral("Commentary"));
        QCOMPARE(titled.codecType, QString());
        QVERIFY(titled.hasUnknownCodec());
    }

    void hostileStreamsFailWithTypeErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("index text") << R"({"index":"0"})";
        QTest::newRow("index huge") << R"({"index":1e30})";
        // 99999999999 fits a 64-bit integer but not an int (at most 2147483647), so it must be
        // refused rather than cut down.
        QTest::newRow("index beyond int") << R"({"index":99999999999})";
        QTest::newRow("codec number") << R"({"index":0,"codec_name":5})";
        QTest::newRow("width text") << R"({"index":0,"width":"1920"})";
        QTest::newRow("width real") << R"({"index":0,"width":1920.5})";
        QTest::newRow("tags list") << R"({"index":0,"tags":[]})";
        QTest::newRow("side data object") << R"({"index":0,"side_data_list":{}})";
        QTest::newRow("not an object") << R"([1,2])";
    }
    void hostileStreamsFailWithTypeErrors()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, MediaOutputStream::fromJson(Json::parse(json.toStdString())));
    }

    void hugeAndOddNumbersAreAbsent()
    {
        const auto s = MediaOutputStream::fromJson(Json::parse(R"({"index":0,"codec_type":"audio","codec_name":"aac",
            "sample_rate":1e300,"bit_rate":"99999999999999999999999","side_data_list":[{"rotation":1e300}],"level":"7"})"));
        // An out-of-range optional number is dropped and the stream survives, unlike the index,
        // where 1e30 throws.
        QCOMPARE(s.sampleRate, std::nullopt);
        QCOMPARE(s.bitRate, std::nullopt);
        QCOMPARE(s.rotation, 0);
        QCOMPARE(s.level, 7);
        const auto chapter = MediaOutputChapter::fromJson(Json::parse(R"({"start_time":"x","end_time":2})"));
        QVERIFY(!chapter.valid());
        // A chapter may have zero length: 5 to 5 is accepted.
        QVERIFY((MediaOutputChapter{5, 5, {}}.valid()));
    }

    void presentationDuration()
    {
        auto src = fixtureSource("mkv_side_streams", QStringLiteral("/w/clip.mkv"));
        src.duration = 10.5;
        src.startTime = 0.5;
        QCOMPARE(src.presentationDuration(), 10.0);
        // A start of 11 lies past the end at 10.5, so no duration is left. A negative start is not
        // subtracted, or the result would be 11.5.
        src.startTime = 11;
        QCOMPARE(src.presentationDuration(), std::nullopt);
        src.startTime = -1;
        QCOMPARE(src.presentationDuration(), 10.5);
        src.duration = qQNaN();
        QCOMPARE(src.presentationDuration(), std::nullopt);
        QCOMPARE(src.chapterCount, 1);
        QCOMPARE(src.chapters.first().title, QStringLiteral("One"));
    }

    void audioFacts()
    {
        const auto song = fixtureSource("aac_song_cover", QStringLiteral("/w/song.m4a"));
        QCOMPARE(song.audioBitrateKbps(), 128);
        QVERIFY(!song.audioMeasurableByPackets());
        // With the bit rate known there is nothing to measure; once it is removed, stream 0 is
        // returned as the one to measure.
        auto unmeasured = song;
        unmeasured.streams[0].bitRate = std::nullopt;
        QCOMPARE(unmeasured.audioMeasurableByPackets()->index, 0);
        QVERIFY(song.isMp4());
        auto mov = song;
        // The brand is matched despite its padding, and it overrides the otherwise MP4-like
        // source.
        mov.majorBrand = QStringLiteral(" qt ");
        QVERIFY(!mov.isMp4());
    }
};

KORVEL_TEST_CLASS(MediaProbeTest);
#include "tst_media_probe.moc"
