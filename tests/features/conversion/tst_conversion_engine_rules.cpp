/*
 * Checks how text from ffmpeg and ffprobe becomes typed values, and how encoder arguments, stored
 * errors and finished jobs are translated, all from literal input. Table tests come in pairs:
 * QTest runs the slot ending in _data first, then the slot of the same name once per row, where
 * QFETCH reads the columns by name. The tests share no state, and the expected numbers can be
 * recomputed from the input beside them.
 */
#include "features/conversion/domain/conversion_failure.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/domain/conversion_playback_adapter.h"
#include "features/conversion/domain/conversion_progress.h"
#include "features/conversion/domain/hw_encoder_rewrite.h"
#include "features/conversion/domain/media_info.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;

// QTest columns and QFETCH work through Qt's metatype system, so these optional types are declared
// for it ahead of the tables that use them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

Json engineRulesJson(const char* text) {
    return Json::parse(text);
}

} // namespace

// The engine's readings of ffmpeg and ffprobe, and its stored failure texts.
class ConversionEngineRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty optional in the last three columns means the line must yield no value there, which
    // is not the same as zero.
    void progressLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("totalMs");
        QTest::addColumn<double>("progress");
        QTest::addColumn<std::optional<QString>>("speed");
        QTest::addColumn<std::optional<qint64>>("etaMs");
        QTest::addColumn<std::optional<qint64>>("size");
        using S = std::optional<QString>;
        using N = std::optional<qint64>;
        // 62.34 s of 124.68 s is half; the other 62340 ms at double speed take 31170 ms. A kB
        // counts 1024 bytes, so 2048 of them are 2097152.
        QTest::newRow("hundredths") << u"frame=1 size=    2048kB time=00:01:02.34 bitrate=1 speed=2.0x"_qs
                                    << qint64(124680) << 0.5 << S(u"2.0x"_qs) << N(31170) << N(2097152);
        // Three digits after the point are milliseconds, not hundredths: .005 adds 5 ms, and 1005
        // of 2010 is half.
        QTest::newRow("milliseconds")
            << u"time=00:00:01.005 speed=1x"_qs << qint64(2010) << 0.5 << S(u"1x"_qs) << N(1005) << N();
        // With a total of 0 no share can be worked out: progress stays 0.0 and no remaining time
        // is given, though the speed is still read.
        QTest::newRow("no total") << u"time=00:00:05.00 speed=2x"_qs << qint64(0) << 0.0 << S(u"2x"_qs) << N()
                                  << N();
        QTest::newRow("speed unknown")
            << u"time=00:00:05.00 speed=N/A"_qs << qint64(10000) << 0.5 << S() << N() << N();
        QTest::newRow("blanks after equals") << u"time=00:00:05.00 speed=   2.0x"_qs << qint64(10000) << 0.5
                                             << S(u"2.0x"_qs) << N(2500) << N();
        // 20 s of a 10 s total is capped at 1.0, and the remaining time is left empty instead of
        // turning negative.
        QTest::newRow("beyond the total")
            << u"time=00:00:20.00 speed=1x"_qs << qint64(10000) << 1.0 << S(u"1x"_qs) << N() << N();
        // The speed is kept as written but also used as a number: 30000 ms left / 4180 = 7.18, cut
        // to 7.
        QTest::newRow("exponent speed") << u"size=1kB time=00:00:30.00 speed=4.18e+03x"_qs << qint64(60000)
                                        << 0.5 << S(u"4.18e+03x"_qs) << N(7) << N(1024);
        // Lsize= is read like size=, 256 * 1024 = 262144. The 2000 ms left at 3.5x are 571.4, cut
        // to 571.
        QTest::newRow("final line")
            << u"frame=50 Lsize=     256kB time=00:00:02.00 bitrate=1.0kbits/s speed=3.5x"_qs << qint64(4000)
            << 0.5 << S(u"3.5x"_qs) << N(571) << N(262144);
        // An unreadable time must not end the search, so the second one gives 1500 of 3000. A
        // speed without its closing x is refused whole, not read as 1.5.
        QTest::newRow("time unknown first") << u"time=N/A time=00:00:01.50 speed=1.5e"_qs << qint64(3000) << 0.5
                                            << S() << N() << N();
        // KiB is not taken as a size unit here, so the size stays empty while the time still
        // counts.
        QTest::newRow("other unit") << u"size=2048KiB time=00:00:01.00"_qs << qint64(1000) << 1.0 << S()
                                    << N() << N();
    }
    void progressLines() {
        QFETCH(QString, line);
        QFETCH(qint64, totalMs);
        QFETCH(double, progress);
        QFETCH(std::optional<QString>, speed);
        QFETCH(std::optional<qint64>, etaMs);
        QFETCH(std::optional<qint64>, size);
        const auto event = ConversionProgress::parse(line, totalMs);
        QVERIFY(event);
        QCOMPARE(event->progress, progress);
        QCOMPARE(event->speed, speed);
        QCOMPARE(event->eta ? std::optional<qint64>(event->eta->count()) : std::nullopt, etaMs);
        QCOMPARE(event->outputSize, size);
        // A line with no time= is no progress report at all, even when the total is known.
        QVERIFY(!ConversionProgress::parse(u"Input #0, mov,mp4, from 'a.mp4':"_qs, 1000));
    }

    void hardwareRewrite() {
        const QStringList software{u"-y"_qs,   u"-i"_qs, u"in"_qs,      u"-c:v"_qs,   u"libx264"_qs,
                                   u"-crf"_qs, u"20"_qs, u"-preset"_qs, u"medium"_qs, u"out"_qs};
        QStringList amf = software;
        // Indexes 4 and 5 are the encoder name and -crf. The quality value 20, the preset and the
        // order of the list stay as they were.
        amf[4] = u"h264_amf"_qs;
        amf[5] = u"-qp_i"_qs;
        QCOMPARE(HwEncoderRewrite::rewrite(software, u"h264_amf"_qs), std::optional<QStringList>(amf));
        QStringList nvenc = software;
        nvenc[4] = u"hevc_nvenc"_qs;
        nvenc[5] = u"-cq"_qs;
        QCOMPARE(HwEncoderRewrite::rewrite(software, u"hevc_nvenc"_qs), std::optional<QStringList>(nvenc));
        // Refused, although candidatesFor lists h264_mf below: being a candidate does not
        // guarantee a rewrite.
        QVERIFY(!HwEncoderRewrite::rewrite(software, u"h264_mf"_qs));
        const QStringList rate{u"-c:v"_qs, u"libx264"_qs, u"-b:v"_qs, u"2000k"_qs, u"out"_qs};
        // With a bitrate target and no -crf there is no quality setting to translate, so the
        // result is empty.
        QVERIFY(!HwEncoderRewrite::rewrite(rate, u"h264_nvenc"_qs));
        const QStringList copy{u"-c:v"_qs, u"copy"_qs, u"-crf"_qs, u"1"_qs, u"out"_qs};
        // A copied stream has no software encoder to replace, so the -crf beside it must not
        // trigger a rewrite.
        QVERIFY(!HwEncoderRewrite::rewrite(copy, u"h264_nvenc"_qs));
        // Unlike 2000k, a -b:v of 0 does not block the rewrite; the flag and its value are both
        // dropped from the result.
        const QStringList zeroRate{u"-c:v"_qs, u"libx265"_qs, u"-crf"_qs, u"28"_qs,
                                   u"-b:v"_qs, u"0"_qs,       u"out"_qs};
        QCOMPARE(HwEncoderRewrite::rewrite(zeroRate, u"hevc_qsv"_qs),
                 std::optional<QStringList>(
                     {u"-c:v"_qs, u"hevc_qsv"_qs, u"-global_quality"_qs, u"28"_qs, u"out"_qs}));
        // The order counts, since string lists compare by position. The extra parentheses keep the
        // commas in the braces from splitting the macro's arguments.
        QCOMPARE(HwEncoderRewrite::candidatesFor(u"libx264"_qs),
                 (QStringList{u"h264_nvenc"_qs, u"h264_qsv"_qs, u"h264_amf"_qs, u"h264_mf"_qs}));
        QVERIFY(HwEncoderRewrite::candidatesFor(u"libvpx-vp9"_qs).isEmpty());
        QVERIFY(HwEncoderRewrite::candidatesFor(QString()).isEmpty());
    }

    void balancedDenoiser_data() {
        QTest::addColumn<QString>("mix");
        QTest::addColumn<QString>("strength");
        QTest::newRow("light") << u"0.6"_qs << u"6"_qs;
        QTest::newRow("medium") << u"0.85"_qs << u"12"_qs;
        QTest::newRow("strong") << u"1.0"_qs << u"24"_qs;
        // 1 is not treated as 1.0: it gets strength 12 and not 24, so the spelling of the mix
        // decides, not its numeric value.
        QTest::newRow("whole one") << u"1"_qs << u"12"_qs;
    }
    void balancedDenoiser() {
        QFETCH(QString, mix);
        QFETCH(QString, strength);
        // Only the arnndn stage at the end of the chain gives way to afftdn; the padding and
        // high-pass before it must come through unchanged.
        const QStringList voice{u"-i"_qs, u"in"_qs, u"-af"_qs,
                                u"apad=pad_dur=1,highpass=f=80,arnndn=m='m.rnnn':mix="_qs + mix, u"out"_qs};
        const auto balanced = balancedDenoiseFallback(voice);
        QVERIFY(balanced);
        QCOMPARE(balanced->at(3), u"apad=pad_dur=1,highpass=f=80,afftdn=nr="_qs + strength + u":nf=-25"_qs);
        // An -af that ends the list has no chain to rewrite, so the result is empty.
        QVERIFY(!balancedDenoiseFallback({u"-i"_qs, u"in"_qs, u"-af"_qs}));
        QVERIFY(!balancedDenoiseFallback({u"-af"_qs, u"volume=2"_qs, u"out"_qs}));
    }

    // Several rows hold words that could fit more than one key, so they pin down which match wins.
    void failureKeys_data() {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("args");
        using S = std::optional<QString>;
        QTest::newRow("none") << S() << u"converter.errors.unknown"_qs << QString();
        QTest::newRow("blank") << S(u"  "_qs) << u"converter.errors.unknown"_qs << QString();
        QTest::newRow("known key") << S(u"converter.errors.videoRequired"_qs)
                                   << u"converter.errors.videoRequired"_qs << QString();
        // The path contains the word killed, which must not decide the key; the access error does.
        QTest::newRow("killed folder")
            << S(u"FileSystemException: Cannot delete file, path = '/home/u/killed/out.mp4' (OS Error: Access is denied, errno = 13)"_qs)
            << u"converter.errors.outputUnavailable"_qs << QString();
        QTest::newRow("exit code") << S(u"FFmpeg exited with code -22"_qs)
                                   << u"converter.errors.unknownWithCode"_qs << u"code=-22"_qs;
        QTest::newRow("cancelled") << S(u"Cancelled"_qs) << u"conversionStatus.cancelled"_qs << QString();
        QTest::newRow("no output") << S(u"Output file was not created"_qs) << u"converter.errors.noOutput"_qs
                                   << QString();
        // The wording separates two timeouts: this one is reported as a damaged file, the ffprobe
        // one in the next row as timedOut.
        QTest::newRow("analysis timed out")
            << S(u"Media analysis timed out — the file may be too large, corrupt, or unsupported"_qs)
            << u"converter.errors.damaged"_qs << QString();
        QTest::newRow("timed out") << S(u"ffprobe probe timed out after 20s"_qs)
                                   << u"converter.errors.timedOut"_qs << QString();
        QTest::newRow("disk full")
            << S(u"[mp4 muxer] av_interleaved_write_frame(): No space left on device"_qs)
            << u"converter.errors.diskFull"_qs << QString();
        // The ProcessException makes this a failed program start, so neither the missing-file
        // wording nor the /killed path in the command may decide.
        QTest::newRow("start failure")
            << S(u"ProcessException: No such file or directory\n  Command: /x/ffmpeg -i /killed"_qs)
            << u"converter.errors.engineMissing"_qs << QString();
        QTest::newRow("encoder") << S(u"Unknown encoder 'libfoo' not found"_qs)
                                 << u"converter.errors.codecUnavailable"_qs << QString();
        QTest::newRow("interrupted kept") << S(u"Interrupted — the output was kept"_qs)
                                          << u"converter.errors.interruptedKept"_qs << QString();
        // Both sizes are lifted out of the sentence with their units, the result's first.
        QTest::newRow("not smaller")
            << S(u"Output is already smaller than compressing could make it: the result was 2 MB against 1 MB, so it was discarded"_qs)
            << u"converter.errors.notSmaller"_qs << u"output=2 MB;input=1 MB"_qs;
        QTest::newRow("unavailable stabilise")
            << S(u"Stabilisation is not available in this version: codec not available"_qs)
            << u"converter.errors.codecUnavailable"_qs << QString();
        QTest::newRow("unavailable denoise")
            << S(u"The AI engine is not installed"_qs) << u"converter.errors.aiEngineMissing"_qs << QString();
        QTest::newRow("unavailable mux") << S(u"Subtitle mux is not available in this version"_qs)
                                         << u"converter.errors.subtitleUnreadable"_qs << QString();
        QTest::newRow("bad argument")
            << S(u"Conversion error: Invalid argument(s) (speed): Must be above 0"_qs)
            << u"converter.errors.damaged"_qs << QString();
    }
    void failureKeys() {
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, key);
        QFETCH(QString, args);
        const ConversionFailure failure = ConversionFailure::classify(error);
        QCOMPARE(failure.key, key);
        // Flattens the named values into one text, so a single column can check names, values and
        // order; an empty text means there are none.
        QStringList named;
        for (const auto& [name, value] : failure.args)
            named.append(name + QLatin1Char('=') + value);
        QCOMPARE(named.join(QLatin1Char(';')), args);
    }

    void mediaInfo() {
        const Json probe = engineRulesJson(
            R"({"format":{"filename":"/media/a\\b clip.mp4","size":"1234","duration":"12.3456"},
            "streams":[{"codec_type":"video","codec_name":"mjpeg","width":10,"height":10,"disposition":{"attached_pic":1}},
                       {"codec_type":"video","codec_name":"h264","width":1920,"height":2159},
                       {"codec_type":"audio","codec_name":"aac","channels":2},
                       {"codec_type":"subtitle"},{"codec_type":"subtitle","codec_name":"hdmv_pgs_subtitle","tags":{"language":"vie"}}]})");
        const MediaInfo info = MediaInfo::fromProbe(probe, u"/x/clip.mp4"_qs);
        // The name comes from the probe's own path and not from the argument. A backslash is no
        // separator: cutting there would leave b clip.mp4.
        QCOMPARE(info.fileName, u"a\\b clip.mp4"_qs);
        QCOMPARE(info.fileSize, qint64(1234));
        // 12.3456 s is 12345.6 ms, rounded up to 12346, while the label shows whole seconds.
        QCOMPARE(info.duration, std::optional<std::chrono::milliseconds>(12346ms));
        QCOMPARE(info.durationLabel(), u"00:12"_qs);
        QCOMPARE(info.videoCodec, std::optional<QString>(u"h264"_qs));
        // One line short of 2160, which reads 4K further down, so this height still reads 2K.
        QCOMPARE(info.qualityLabel(), u"2K"_qs);
        // The untagged stream keeps its place, so positions name streams.
        QCOMPARE(info.subtitleLanguages, (QStringList{QString(), u"vie"_qs}));
        QCOMPARE(info.subtitleCodecs, (QStringList{QString(), u"hdmv_pgs_subtitle"_qs}));
        QCOMPARE(info.toString(), u"MediaInfo(a\\b clip.mp4, h264, aac, 1920x2159, 00:12)"_qs);
        // An audio file with cover art: its one video stream is a picture, and neither number can
        // be read. The duration stays absent, while the size falls to 0.
        const MediaInfo cover = MediaInfo::fromProbe(
            engineRulesJson(
                R"({"format":{"duration":"N/A","size":"big"},"streams":[{"codec_type":"video","disposition":{"attached_pic":1}}]})"),
            u"/x/a.mp3"_qs);
        QVERIFY(!cover.hasVideo);
        QVERIFY(!cover.duration);
        QCOMPARE(cover.fileSize, qint64(0));
        QCOMPARE(cover.durationLabel(), u"N/A"_qs);
        MediaInfo long4k;
        // 3725 = 3600 + 2 * 60 + 5. The 12 s clip above shows no hour field, this one does.
        long4k.duration = 3725s;
        long4k.height = 2160;
        QCOMPARE(long4k.durationLabel(), u"01:02:05"_qs);
        QCOMPARE(long4k.qualityLabel(), u"4K"_qs);
        long4k.height = 1439;
        QCOMPARE(long4k.qualityLabel(), u"1439p"_qs);
        // An array at the root has no fields to look up and must give empty facts instead of
        // failing.
        QVERIFY(!MediaInfo::fromProbe(Json::array(), u"/x"_qs).hasAudio);
    }

    // The requested start is 1000 ms. At 25/1 a frame lasts 40 ms: a keyframe 20 ms after or 30 ms
    // before still counts, one 50 ms before does not.
    void trimFacts_data() {
        QTest::addColumn<QString>("keyframe");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("onKeyframe");
        QTest::addColumn<std::optional<qint64>>("aligned");
        // 1021 is one millisecond past the keyframe at 1020, while the keyframe at 970 leaves the
        // start at the requested 1000.
        QTest::newRow("just after") << u"1.02"_qs << u"25/1"_qs << true << std::optional<qint64>(1021);
        QTest::newRow("just before") << u"0.97"_qs << u"25/1"_qs << true << std::optional<qint64>(1000);
        QTest::newRow("too far") << u"0.95"_qs << u"25/1"_qs << false << std::optional<qint64>();
        // The keyframe is exact here, but 0/0 gives no frame length to measure closeness with, so
        // the answer is no.
        QTest::newRow("no rate") << u"1.00"_qs << u"0/0"_qs << false << std::optional<qint64>();
    }
    void trimFacts() {
        QFETCH(QString, keyframe);
        QFETCH(QString, rate);
        QFETCH(bool, onKeyframe);
        QFETCH(std::optional<qint64>, aligned);
        // The packet at 0.5 lacks the K flag and the one at 3.0 is far off, so neither may count.
        // The row's keyframe is appended after them, out of time order.
        Json probe = engineRulesJson(R"({"streams":[{"pix_fmt":"yuv420p"}],"format":{"start_time":"0.000"},
            "packets":[{"pts_time":"0.5","flags":"__"},{"pts_time":"3.0","flags":"K_"}]})");
        probe["streams"][0]["avg_frame_rate"] = rate.toStdString();
        probe["packets"].push_back(Json{{"pts_time", keyframe.toStdString()}, {"flags", "K__"}});
        const TrimSourceFacts facts = TrimSourceFacts::fromProbe(probe, 1000);
        QCOMPARE(facts.startsOnKeyframe, onKeyframe);
        QCOMPARE(facts.alignedStartMs, aligned);
        QVERIFY(!facts.isHighBitDepth);
        // Either fact is enough: a 10-bit pixel format, or the smpte2084 transfer even on an 8-bit
        // format.
        QVERIFY(TrimSourceFacts::highBitDepth(u"yuv420p10le"_qs, QString()));
        QVERIFY(TrimSourceFacts::highBitDepth(u"yuv420p"_qs, u"smpte2084"_qs));
        QVERIFY(!TrimSourceFacts::highBitDepth(u"yuv420p"_qs, u"bt709"_qs));
        // The window reaches 2 s to each side of the start, 10 - 2 = 8 and 10 + 2 = 12, in
        // ffprobe's start%end form.
        QCOMPARE(TrimSourceFacts::ffprobeArgs(u"/x"_qs, 10000).at(5), u"8.000%12.000"_qs);
    }

    void playbackRecord() {
        ConversionJob job;
        job.id = u"job-1"_qs;
        // Left unescaped in a URL, # and ? would end the path and % would start an escape, so the
        // checks below also turn the URL back into this path.
        job.outputPath = u"/v/a #1?50%.mp4"_qs;
        job.createdAt = QDateTime::fromSecsSinceEpoch(1000);
        job.duration = 61500ms;
        const DownloadEntity entity = ConversionPlaybackAdapter::toDownloadEntity(job, Instant{});
        QCOMPARE(entity.url, u"file:///v/a%20%231%3F50%25.mp4"_qs);
        QCOMPARE(QUrl(entity.url).toLocalFile(), job.outputPath);
        QCOMPARE(entity.filename, u"a #1?50%.mp4"_qs);
        QCOMPARE(entity.title, std::optional<QString>(u"a #1?50%"_qs));
        // 61500 ms is cut to 61 whole seconds, not rounded to 62.
        QCOMPARE(entity.duration, std::optional<qint64>(61));
        QCOMPARE(entity.qualityLabel, std::optional<QString>(u"MP4"_qs));
        QCOMPARE(entity.totalBytes, qint64(0));
        QCOMPARE(entity.id, ConversionPlaybackAdapter::stablePlaybackId(job.id));
        // The id stays negative even for an empty job id, and asking again with the same job id
        // gives the same number.
        QVERIFY(entity.id < 0);
        QVERIFY(ConversionPlaybackAdapter::stablePlaybackId(QString()) < 0);
    }
};

KORVEL_TEST_CLASS(ConversionEngineRulesTest);
#include "tst_conversion_engine_rules.moc"
