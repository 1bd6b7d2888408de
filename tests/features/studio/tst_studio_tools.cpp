#include "features/conversion/studio/studio_tools.h"
#include "features/studio/domain/studio_catalogue.h"
#include "features/studio/domain/studio_checks.h"
#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

Q_DECLARE_METATYPE(korvel::AudioCodecOption)
Q_DECLARE_METATYPE(korvel::OutputFormat)
Q_DECLARE_METATYPE(korvel::VideoCodecOption)

namespace {
MediaInfo probe(bool video, bool audio, qint64 ms = 10000) {
    MediaInfo info;
    info.hasVideo = video;
    info.hasAudio = audio;
    info.duration = std::chrono::milliseconds(ms);
    return info;
}
} // namespace

// The catalogue, the tools a file offers, the shared output rules and texts.
class StudioToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCatalogueHoldsEighteenToolsInFiveCategories() {
        QCOMPARE(StudioCatalogue::tools().size(), 18);
        QCOMPARE(StudioCatalogue::categories(), (QStringList{"convert", "audio", "edit", "overlay", "subtitles"}));
        QStringList withTitles;
        for (const StudioTool& t : StudioCatalogue::tools()) {
            QVERIFY(StudioCatalogue::categories().contains(t.category));
            if (t.hasConfigTitle)
                withTitles << t.key();
        }
        QCOMPARE(withTitles, (QStringList{"convert", "music", "resize"}));
        QCOMPARE(StudioCatalogue::tool(u"nonsense"_qs).key(), u"compress"_qs);
        QCOMPARE(StudioCatalogue::tool(u"trim"_qs).configTitleKey(), u"studio.configure"_qs);
        QCOMPARE(StudioCatalogue::tool(u"convert"_qs).configTitleKey(), u"studio.tool.convert.configTitle"_qs);
    }

    void toolsOfferedByExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("video, upper case") << "/m/clip.MP4" << 17 << "compress" << "subtitles";
        QTest::newRow("gif counts as video") << "a.gif" << 17 << "compress" << "subtitles";
        QTest::newRow("audio") << "song.flac" << 11 << "compress" << "tovideo";
        QTest::newRow("text") << "notes.txt" << 0 << "" << "";
        QTest::newRow("no extension") << "/m/clip" << 0 << "" << "";
    }
    void toolsOfferedByExtension() {
        QFETCH(QString, path);
        QFETCH(int, count);
        const QList<StudioToolId> tools = StudioTools::compatibleForPath(path);
        QCOMPARE(tools.size(), count);
        if (count > 0) {
            QTEST(toString(tools.front()), "first");
            QTEST(toString(tools.back()), "last");
        }
        QVERIFY(!tools.contains(StudioToolId::tovideo) || path.endsWith(u".flac"));
    }

    void audioCodecForEachFormat_data() {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<AudioCodecOption>("codec");
        QTest::newRow("mp3") << OutputFormat::mp3 << AudioCodecOption::mp3;
        QTest::newRow("m4a") << OutputFormat::m4a << AudioCodecOption::aac;
        QTest::newRow("aac") << OutputFormat::aac << AudioCodecOption::aac;
        QTest::newRow("wav") << OutputFormat::wav << AudioCodecOption::pcm;
        QTest::newRow("flac") << OutputFormat::flac << AudioCodecOption::flac;
        QTest::newRow("ogg") << OutputFormat::ogg << AudioCodecOption::vorbis;
        QTest::newRow("opus") << OutputFormat::opus << AudioCodecOption::opus;
        // A webm takes only Opus or Vorbis sound.
        QTest::newRow("webm") << OutputFormat::webm << AudioCodecOption::opus;
        QTest::newRow("mp4") << OutputFormat::mp4 << AudioCodecOption::aac;
    }
    void audioCodecForEachFormat() {
        QFETCH(OutputFormat, format);
        QFETCH(AudioCodecOption, codec);
        QCOMPARE(toString(StudioOutputs::audioCodecFor(format)), toString(codec));
    }

    void videoOutKeepsVideoContainers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<VideoCodecOption>("codec");
        QTest::addColumn<int>("crf");
        QTest::newRow("mkv") << "a.mkv" << OutputFormat::mkv << VideoCodecOption::h264 << 20;
        QTest::newRow("webm") << "a.WEBM" << OutputFormat::webm << VideoCodecOption::vp9 << 31;
        QTest::newRow("wmv") << "a.wmv" << OutputFormat::mp4 << VideoCodecOption::h264 << 20;
        QTest::newRow("gif") << "a.gif" << OutputFormat::mp4 << VideoCodecOption::h264 << 20;
        QTest::newRow("audio") << "a.mp3" << OutputFormat::mp4 << VideoCodecOption::h264 << 20;
    }
    void videoOutKeepsVideoContainers() {
        QFETCH(QString, path);
        QFETCH(OutputFormat, format);
        QFETCH(VideoCodecOption, codec);
        QFETCH(int, crf);
        QVERIFY(StudioOutputs::videoOut(StudioInput{path, 0, {}}) == (StudioVideoOut{format, codec, crf}));
    }

    void fmtBytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "—";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.5 MB";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("gif estimate") << qint64(746496) << "729 KB";
    }
    void fmtBytes() {
        QFETCH(qint64, bytes);
        QTEST(StudioText::fmtBytes(bytes), "text");
    }

    void msToClock_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "0:00";
        QTest::newRow("fraction dropped") << qint64(61999) << "1:01";
        QTest::newRow("under an hour") << qint64(3599000) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        QTest::newRow("hours") << qint64(36061000) << "10:01:01";
    }
    void msToClock() {
        QFETCH(qint64, ms);
        QTEST(StudioText::msToClock(ms), "text");
    }

    // The checks before a run, in one table; no probe lets the checks pass.
    void preconditions_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("probe"); // 0 none, 1 video+audio, 2 video only, 3 audio only
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("warning");
        QTest::newRow("compress") << "compress" << "a.mp4" << 2 << "" << "";
        QTest::newRow("audio from silent video") << "convert" << "a.mp4" << 2 << "mp3" << "";
        QTest::newRow("silent video to mkv") << "convert" << "a.mp4" << 2 << "mkv" << "";
        QTest::newRow("audio from video with sound") << "convert" << "a.mp4" << 1 << "mp3" << "";
        QTest::newRow("unprobed to mp3") << "convert" << "a.mp4" << 0 << "mp3" << "";
        QTest::newRow("a tool still to come") << "trim" << "a.mp4" << 1 << "" << "studio.toolComingSoon";
    }
    void preconditions() {
        QFETCH(QString, tool);
        QFETCH(QString, path);
        QFETCH(int, probe);
        QFETCH(QString, format);
        QFETCH(QString, warning);
        StudioInput input{path, 1000, {}};
        if (probe > 0)
            input.mediaInfo = ::probe(probe != 3, probe != 2);
        StudioOptions options;
        if (!format.isEmpty())
            options.convert.format = outputFormatFromString(format);
        const std::optional<QString> failed =
            StudioChecks::failedPrecondition(*StudioCatalogue::idFromString(tool), input, options);
        QCOMPARE(failed.value_or(QString()), warning);
    }

    // A silent video is never offered sound formats, so the refusal is for
    // a format chosen before the file changed.
    void convertingToSoundFromASilentVideoIsRefused() {
        StudioInput input{u"a.mkv"_qs, 1000, probe(true, false)};
        ConvertOptions convert;
        convert.format = OutputFormat::mp3;
        QVERIFY(!StudioConvert::targets(input).contains(OutputFormat::mp3));
        QCOMPARE(toString(StudioConvert::effectiveFormat(convert, input)), u"mp4"_qs);
        input.mediaInfo = probe(true, true);
        QCOMPARE(toString(StudioConvert::effectiveFormat(convert, input)), u"mp3"_qs);
    }

    void suffixes_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("compress") << "compress" << "compressed";
        QTest::newRow("convert names from the configuration") << "convert" << "";
        QTest::newRow("frames") << "frames" << "";
        QTest::newRow("vocals") << "vocals" << "instrumental";
    }
    void suffixes() {
        QFETCH(QString, tool);
        QTEST(StudioOutputs::suffixFor(*StudioCatalogue::idFromString(tool)).value_or(QString()), "suffix");
    }
};

KORVEL_TEST_CLASS(StudioToolsTest);
#include "tst_studio_tools.moc"
