/*
 * Checks the rules by which a conversion's stored values become names and texts: status names,
 * options read from JSON, output paths, failure messages and the labels of a job. Most checks are
 * tables: Qt Test runs the slot ending in _data first, then calls the slot without that ending
 * once per row, where QFETCH picks columns by name. A column's name and type must therefore agree
 * in both slots. No state passes from row to row, because each call builds its own config, job or
 * set of taken paths. The tests of job labels, time left and shown failures hold an
 * EnglishTranslations object while they compare.
 */
#include "features/conversion/domain/conversion_failure_text.h"
#include "features/conversion/domain/conversion_job_labels.h"
#include "features/conversion/domain/conversion_output_naming.h"
#include "core/errors/conversion_disk_full.h"
#include "support/english_translations.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;

// Test table columns carry their values by Qt meta type, so the enum is declared here to serve as
// a column. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(korvel::ConversionStatus)

class ConversionRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ConversionStatus>("status");
        QTest::newRow("paused") << u"paused"_qs << ConversionStatus::paused;
        QTest::newRow("converting") << u"converting"_qs << ConversionStatus::converting;
        // A name that matches no status does not fail: both "running" and the empty text are read
        // as queued.
        QTest::newRow("unknown") << u"running"_qs << ConversionStatus::queued;
        QTest::newRow("empty") << QString() << ConversionStatus::queued;
    }
    void statusNames() {
        QFETCH(QString, text);
        QFETCH(ConversionStatus, status);
        // Both sides are turned back into text, so a mismatch prints two status names instead of
        // bare enum values.
        QCOMPARE(toString(conversionStatusFromString(text)), toString(status));
    }

    // Stored options are read strictly where a wrong type would change the job.
    void configReading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("format");
        QTest::newRow("empty is mp4") << u"{}"_qs << true << u"mp4"_qs;
        // An unknown format falls back to mp4 and the rest stays readable, unlike a value of the
        // wrong type, which makes the whole text unreadable.
        QTest::newRow("unknown format") << u"{\"outputFormat\":\"m4v\"}"_qs << true << u"mp4"_qs;
        QTest::newRow("mkv") << u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"x264\"}"_qs << true << u"mkv"_qs;
        // Strictness depends on how the number is written: 18.0 is refused for crf although it
        // equals 18, while the speed below accepts the integer 2.
        QTest::newRow("real crf") << u"{\"crf\":18.0}"_qs << false << QString();
        QTest::newRow("integral speed") << u"{\"speed\":2}"_qs << true << u"mp4"_qs;
        // A trim needs both ends, so a start alone is refused. An explicit null in the next row
        // counts as no trim at all.
        QTest::newRow("half trim") << u"{\"trim\":{\"startMs\":1000}}"_qs << false << QString();
        QTest::newRow("null trim") << u"{\"trim\":null}"_qs << true << u"mp4"_qs;
        QTest::newRow("not an object") << u"[1]"_qs << false << QString();
        QTest::newRow("not json") << u"{"_qs << false << QString();
    }
    void configReading() {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QFETCH(QString, format);
        try {
            const ConversionConfig config = ConversionConfig::fromJsonString(json);
            // Reaching this line means the text was parsed, so a row marked unreadable fails here.
            // QVERIFY returns from the slot on failure and the comparisons below are skipped.
            QVERIFY(readable);
            QCOMPARE(toString(config.outputFormat), format);
            // Writing the config out and reading it again must give an equal one, which catches a
            // field that is saved but not restored, or the other way round.
            QCOMPARE(ConversionConfig::fromJsonString(config.toJsonString()), config);
        } catch (const std::exception&) {
            // A refusal has to arrive as a std::exception. The row's format column plays no part
            // in this branch.
            QVERIFY(!readable);
        }
    }

    // The input is /v/clip.mp4 in each row. A null customName or suffix stands for one that was
    // not given, and taken lists the paths that already count as occupied.
    void outputNames_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("customName");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        const QString mkv = u"{\"outputFormat\":\"mkv\"}"_qs;
        QTest::newRow("plain") << mkv << QString() << QString() << QStringList() << u"/v/clip_converted.mkv"_qs;
        QTest::newRow("taken") << mkv << QString() << QString() << QStringList{u"/v/clip_converted.mkv"_qs}
                               << u"/v/clip_converted_1.mkv"_qs;
        // Surrounding blanks go, the colon and the question mark each become an underscore and the
        // trailing dots are dropped, so "  my:clip?.. " ends as my_clip_.
        QTest::newRow("custom name") << u"{}"_qs << u"  my:clip?.. "_qs << QString() << QStringList()
                                     << u"/v/my_clip_.mp4"_qs;
        // A custom name replaces the whole stem, so the suffix "cut" leaves no trace, but the name
        // is still numbered when it is taken.
        QTest::newRow("custom taken") << u"{}"_qs << u"mine"_qs << u"cut"_qs << QStringList{u"/v/mine.mp4"_qs}
                                      << u"/v/mine_1.mp4"_qs;
        // The timestamp is cut to whole seconds, not rounded: 12.7 gives 12s. The extension comes
        // from the image setting, not from the output format.
        QTest::newRow("thumbnail") << u"{\"extractThumbnail\":true,\"thumbnailTimestamp\":12.7,\"framesImageExt\":\"png\"}"_qs
                                   << QString() << QString() << QStringList() << u"/v/clip_thumb_12s.png"_qs;
        // A suffix takes the place of the thumb label and its time instead of being added to them.
        QTest::newRow("thumbnail suffix") << u"{\"extractThumbnail\":true,\"framesImageExt\":\"png\"}"_qs << QString()
                                          << u"cover"_qs << QStringList() << u"/v/clip_cover.png"_qs;
        QTest::newRow("subtitles") << u"{\"extractSubtitles\":true,\"subtitleTrackIndex\":2}"_qs << QString()
                                   << QString() << QStringList() << u"/v/clip_subtitles_2.srt"_qs;
        // Split frames go to a folder, so the path has no extension, and the number is added to
        // the bare name when that folder is taken.
        QTest::newRow("frames ignore suffix") << u"{\"splitInterval\":5,\"splitAsFrames\":true}"_qs << QString()
                                              << u"cut"_qs << QStringList{u"/v/clip_frames"_qs}
                                              << u"/v/clip_frames_1"_qs;
        // Merging is named before stabilizing when a config asks for both.
        QTest::newRow("merge") << u"{\"concatFiles\":[\"/v/b.mp4\"],\"stabilize\":true}"_qs << QString() << QString()
                               << QStringList() << u"/v/clip_merged.mp4"_qs;
        QTest::newRow("loop") << u"{\"loopCount\":3}"_qs << QString() << QString() << QStringList()
                              << u"/v/clip_loop3x.mp4"_qs;
        // The dot of 5.1 becomes an underscore, so it cannot be taken for the start of an
        // extension.
        QTest::newRow("layout") << u"{\"outputFormat\":\"mp3\",\"channelLayout\":\"5.1\"}"_qs << QString()
                                << QString() << QStringList() << u"/v/clip_5_1.mp3"_qs;
        // One label is used even if several options are set: the crop names the file although
        // removing the audio comes first in the JSON.
        QTest::newRow("first label wins") << u"{\"removeAudio\":true,\"crop\":{\"x\":0,\"y\":0,\"width\":2,\"height\":2}}"_qs
                                          << QString() << QString() << QStringList() << u"/v/clip_cropped.mp4"_qs;
        // The taken path differs from the wanted one in case alone and still blocks it, so the
        // result moves on to _1.
        QTest::newRow("case-insensitive") << u"{}"_qs << QString() << QString() << QStringList{u"/v/CLIP_Converted.MP4"_qs}
                                          << u"/v/clip_converted_1.mp4"_qs;
    }
    void outputNames() {
        QFETCH(QString, json);
        QFETCH(QString, customName);
        QFETCH(QString, suffix);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QSet<QString> keys;
        // Taken paths and candidates both go through outputTargetKey. Comparing the raw paths
        // would miss the row that differs in case.
        for (const QString& path : taken)
            keys.insert(outputTargetKey(path));
        const auto free = [&keys](const QString& path) { return !keys.contains(outputTargetKey(path)); };
        // isNull is tested, not isEmpty: only a null string becomes nullopt, while an empty but
        // non-null text would be passed on as given.
        const auto optional = [](const QString& text) { return text.isNull() ? std::nullopt : std::optional(text); };
        QCOMPARE(generateOutputPath(u"/v/clip.mp4"_qs, ConversionConfig::fromJsonString(json), optional(customName),
                                    std::nullopt, optional(suffix), free),
                 expected);
    }

    // The count restarts on every call and is appended to the stem given.
    void numberedVariantOfNumberedName() {
        // Each candidate is reported free, yet clip_1 still becomes clip_1_1. The function starts
        // at the first number and does not offer the path it was given.
        const auto free = [](const QString&) { return true; };
        QCOMPARE(nextAvailableOutputTarget(u"/v/clip_1.mp4"_qs, false, free), u"/v/clip_1_1.mp4"_qs);
        QCOMPARE(normalizeSplitOutputPath(u"/v/clip_segments.mp4"_qs), u"/v/clip_segments"_qs);
    }

    void failureTexts_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("permission") << u"ffmpeg: out.mp4: Permission denied"_qs
                                    << u"Permission denied — check that the output folder is writable"_qs;
        QTest::newRow("invalid data") << u"clip.mp4: Invalid data found when processing input"_qs
                                      << u"Invalid data — the input file may be corrupt. Try re-downloading it"_qs;
        QTest::newRow("encoder") << u"Unknown encoder 'libfoo' not found"_qs
                                 << u"Codec not available — try a different output format or codec in Advanced settings"_qs;
        // The word "killed" is part of a folder name here, so it must not be read as the process
        // being killed. The message comes back unchanged.
        QTest::newRow("path says killed") << u"Cannot open, path = '/home/u/killed/a.mp4'"_qs
                                          << u"Cannot open, path = '/home/u/killed/a.mp4'"_qs;
        // The same "Permission denied" as in the first row is left alone behind this prefix, so
        // the advice about the output folder is not given for a process that failed to start.
        QTest::newRow("start failure kept") << u"ProcessException: Permission denied"_qs
                                            << u"ProcessException: Permission denied"_qs;
        QTest::newRow("disk full") << u"No space left on device"_qs
                                   << u"Disk full. Free up space on the output or temporary drive, then Retry. "
                                      "Conversion will restart from the original input."_qs;
        // Text that matches no known failure is cut to its first 200 characters plus three dots,
        // 203 in all.
        QTest::newRow("long") << QString(250, QLatin1Char('x')) << QString(200, QLatin1Char('x')) + u"..."_qs;
    }
    void failureTexts() {
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QCOMPARE(sanitizeConversionError(message), stored);
    }

    void labels_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<qint64>("inputSize");
        QTest::addColumn<qint64>("outputSize");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("change");
        // 99.996 percent rounds to 100.0 at one decimal. The size change is taken from the input:
        // (1000 - 990) / 1000 is 1 percent.
        QTest::newRow("one percent smaller") << 0.99996 << qint64(1000) << qint64(990) << u"100.0%"_qs << u"1% smaller"_qs;
        // Five bytes in a thousand are half a percent, which is still shown as no change.
        QTest::newRow("same size") << 0.0 << qint64(1000) << qint64(995) << u"0.0%"_qs << u"Same size"_qs;
        QTest::newRow("larger") << 0.5 << qint64(1000) << qint64(1500) << u"50.0%"_qs << u"50% larger"_qs;
        // With an input size of 0 there is nothing to divide by, so the change text is empty while
        // the percentage is still shown.
        QTest::newRow("empty input") << 0.5 << qint64(0) << qint64(10) << u"50.0%"_qs << QString();
    }
    void labels() {
        QFETCH(double, progress);
        QFETCH(qint64, inputSize);
        QFETCH(qint64, outputSize);
        QFETCH(QString, percent);
        QFETCH(QString, change);
        test::EnglishTranslations english;
        ConversionJob job;
        job.progress = progress;
        job.inputSize = inputSize;
        job.outputSize = outputSize;
        QCOMPARE(conversionProgressPercent(job), percent);
        QCOMPARE(conversionSizeChangeText(job), change);
    }

    void etaTexts_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59 << u"0:59 left"_qs;
        QTest::newRow("under an hour") << 3599 << u"59:59 left"_qs;
        // The hour field appears from 3600 seconds on, and the minutes then take two digits: 3661
        // is 3600 + 60 + 1 and reads 1:01:01.
        QTest::newRow("an hour") << 3600 << u"1:00:00 left"_qs;
        QTest::newRow("hours") << 3661 << u"1:01:01 left"_qs;
        // A negative estimate is shown as zero and carries no minus sign.
        QTest::newRow("negative") << -5 << u"0:00 left"_qs;
    }
    void etaTexts() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        test::EnglishTranslations english;
        QCOMPARE(conversionEtaText(std::chrono::seconds(seconds)), text);
        // An unknown time gives an empty text, not "0:00 left". This does not depend on the row
        // and is simply repeated with each one.
        QCOMPARE(conversionEtaText(std::nullopt), QString());
    }

    void shownFailures_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        // The stored text is matched and reworded for display, with the exit code carried over,
        // minus sign included.
        QTest::newRow("exit code") << u"FFmpeg exited with code -22"_qs << u"The conversion failed (code -22)."_qs;
        QTest::newRow("kept") << u"Interrupted — output was kept because completion could not be verified"_qs
                              << u"The conversion was interrupted. The part already converted was kept."_qs;
    }
    void shownFailures() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        test::EnglishTranslations english;
        ConversionJob job;
        job.errorMessage = stored;
        QCOMPARE(conversionFailureText(job), text);
    }

    // A run's change keeps what it does not name; a clear flag wins over a value.
    void copyWithClears() {
        ConversionJob job;
        job.speed = u"2x"_qs;
        job.errorMessage = u"old"_qs;
        // The error is given a new text and a clear flag at once, while speed is not named at all.
        // The result must have no error and still hold 2x.
        const ConversionJob next = job.copyWith({.status = ConversionStatus::queued, .errorMessage = u"new"_qs,
                                                 .clearErrorMessage = true});
        QCOMPARE(next.speed, std::optional<QString>(u"2x"_qs));
        QVERIFY(!next.errorMessage);
    }
};

KORVEL_TEST_CLASS(ConversionRulesTest);
#include "tst_conversion_rules.moc"
