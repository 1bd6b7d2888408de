/*
 * Checks the texts and rows that describe a video's formats: bitrates, sizes, codec names, the
 * one-line summary and the lists of picture and sound qualities. Small builders make formats that
 * carry just a picture or just a sound, and the tests put them into a YtDlpVideoInfo and compare
 * the exact strings that come out. Much of the data sits on an edge, such as one byte below a
 * megabyte, or holds NaN, infinity or 1e300 where a number is expected.
 */
#include "features/youtube_search/presentation/video_detail_facts.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// A picture without sound, as the "none" audio codec says. Frame rate and bitrate stay unknown
// unless given, which lets a test see what is left out of a text.
YtDlpFormat picture(int height, std::optional<double> fps = std::nullopt, std::optional<double> tbr = std::nullopt) {
    YtDlpFormat format;
    format.formatId = QString::number(height);
    format.ext = u"mp4"_s;
    format.height = height;
    format.vcodec = u"avc1.640028"_s;
    format.acodec = u"none"_s;
    format.fps = fps;
    format.tbr = tbr;
    return format;
}

// The counterpart without a picture. The codec serves as the format id too, so several sounds of
// one codec share an id and have to be told apart by size or bitrate.
YtDlpFormat sound(const QString& codec, double tbr, std::optional<qint64> size = std::nullopt) {
    YtDlpFormat format;
    format.formatId = codec;
    format.ext = u"webm"_s;
    format.vcodec = u"none"_s;
    format.acodec = codec;
    format.tbr = tbr;
    format.fileSize = size;
    return format;
}

// Folds the best flag into the title, so one list comparison checks order, titles and which row is
// marked.
QStringList titles(const QList<VideoQualityRow>& rows) {
    QStringList out;
    for (const VideoQualityRow& row : rows)
        out.append(row.title + (row.best ? u" best"_s : QString()));
    return out;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class VideoDetailFactsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsRoundAtTheirUnitsEdges_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // The unit is picked from the unrounded value: 999.6 is below 1000 and stays in kbps,
        // though it then rounds to 1000. Sizes act the same way: 1048575 bytes are one short of a
        // megabyte and show as 1024 KB.
        QTest::newRow("kbps rounds up to 1000") << video_detail::bitrateText(999.6) << u"1000 kbps"_s;
        QTest::newRow("1000 kbps is 1.0 Mbps") << video_detail::bitrateText(1000) << u"1.0 Mbps"_s;
        QTest::newRow("below a MB in KB") << *video_detail::fileSizeText(1'048'575) << u"1024 KB"_s;
        QTest::newRow("a MB") << *video_detail::fileSizeText(1'048'576) << u"1.0 MB"_s;
        QTest::newRow("a GB") << *video_detail::fileSizeText(1'073'741'824) << u"1.00 GB"_s;
        QTest::newRow("the date in English") << video_detail::dateText(QDate(2024, 3, 5)) << u"Mar 5, 2024"_s;
        QTest::newRow("AAC") << video_detail::shortAudioCodec(u"mp4a.40.2"_s) << u"AAC"_s;
        QTest::newRow("an unknown sound codec") << video_detail::shortAudioCodec(u"ac-3"_s) << u"ac-3"_s;
        QTest::newRow("VP9 by its long prefix") << video_detail::shortVideoCodec(u"vp09.00.51.08"_s) << u"VP9"_s;
        QTest::newRow("H.265") << video_detail::shortVideoCodec(u"hvc1.1.6.L120"_s) << u"H.265"_s;
        QTest::newRow("an unknown picture codec") << video_detail::shortVideoCodec(u"theora"_s) << u"theora"_s;
    }
    void textsRoundAtTheirUnitsEdges() {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    void noSizeIsShownForNothing() {
        QVERIFY(!video_detail::fileSizeText(0));
        QVERIFY(!video_detail::fileSizeText(-5));
        QVERIFY(!video_detail::fileSizeText(std::nullopt));
    }

    void theMetadataLineNamesTheBestFormats_data() {
        QTest::addColumn<QList<YtDlpFormat>>("formats");
        QTest::addColumn<QString>("line");
        const QList<YtDlpFormat> sounds{sound(u"opus"_s, 50), sound(u"mp4a.40.2"_s, 130)};
        // The 1080 picture supplies the numbers: 4500 kbps gives 4.5 Mbps and 29.97 rounds to 30
        // FPS. AAC is named because its 130 beats the 50 of Opus.
        QTest::newRow("a frame rate hides the date")
            << (QList<YtDlpFormat>{picture(720, 25, 900), picture(1080, 29.97, 4500)} + sounds)
            << u"4.5 Mbps  ·  AAC  ·  30 FPS"_s;
        QTest::newRow("no frame rate: the date") << (QList<YtDlpFormat>{picture(1080)} + sounds)
                                                 << u"AAC  ·  Mar 5, 2024"_s;
        QTest::newRow("values that are no numbers are unknown")
            << QList<YtDlpFormat>{picture(1080, kNaN, kNaN)} << u"Mar 5, 2024"_s;
        // An infinite frame rate counts as unknown, so the date takes its place. The bitrate 1e300
        // is finite and is kept: divided by 1000 it is 1e297, written out in full digits, which is
        // why the expected text is built and not typed.
        QTest::newRow("huge values stay numbers")
            << QList<YtDlpFormat>{picture(1080, std::numeric_limits<double>::infinity(), 1e300)}
            << u"%1 Mbps  ·  Mar 5, 2024"_s.arg(QString::number(1e297, 'f', 1));
    }
    void theMetadataLineNamesTheBestFormats() {
        QFETCH(QList<YtDlpFormat>, formats);
        QFETCH(QString, line);
        YtDlpVideoInfo info;
        info.formats = formats;
        info.uploadDate = QDate(2024, 3, 5);
        QCOMPARE(video_detail::metadataLine(info), line);
        // With neither formats nor a date the line is empty, without a stray separator.
        info.formats.clear();
        info.uploadDate.reset();
        QVERIFY(video_detail::metadataLine(info).isEmpty());
    }

    void qualityRowsKeepOneFormatPerHeight() {
        YtDlpVideoInfo info;
        for (const int height : {360, 1080, 2160, 720, 1440, 1080, 480})
            info.formats.append(picture(height));
        // Index 1 is the first of the two 1080 formats. It alone gets a frame rate and a size, so
        // the row's "1080p60" and 50.0 MB (52428800 / 1024 / 1024) show which of the pair was
        // kept.
        info.formats[1].fps = 60;
        info.formats[1].fileSize = 52'428'800;
        const QList<VideoQualityRow> rows = video_detail::videoRows(info);
        // Six different heights go in and five rows come out, highest first: 360 is the one
        // dropped.
        QCOMPARE(titles(rows), (QStringList{u"2160p • MP4 best"_s, u"1440p • MP4"_s, u"1080p60 • MP4"_s,
                                            u"720p • MP4"_s, u"480p • MP4"_s}));
        QCOMPARE(rows.at(2).detail, u"H.264 • 60 FPS • 50.0 MB"_s);
        QCOMPARE(rows.at(0).detail, u"H.264"_s);
        QVERIFY(video_detail::audioRows(info).isEmpty());
    }

    // A picture of no height is none; with two heights offered, two rows.
    void aHeightOfZeroGivesNoRow() {
        YtDlpVideoInfo info;
        // The format without a height has the highest bitrate and frame rate. If it were taken
        // into account, the line below would read 9.0 Mbps and 60 FPS.
        info.formats = {picture(0, 60, 9000), picture(720, 30, 2500), picture(480)};
        QCOMPARE(titles(video_detail::videoRows(info)), (QStringList{u"720p • MP4 best"_s, u"480p • MP4"_s}));
        QCOMPARE(video_detail::metadataLine(info), u"2.5 Mbps  ·  30 FPS"_s);
    }

    // A sound bitrate that is no number sorts as unknown, after every known one.
    void soundWithoutANumberedBitrateComesLast() {
        YtDlpVideoInfo info;
        // The size acts as a name tag here, since the sounds share a codec and NaN never equals
        // itself. NaN also compares false with everything, so sorting by the raw bitrate would
        // have no valid order.
        const QList<std::pair<double, qint64>> sounds{
            {kNaN, 1'000}, {48, 48'000}, {160, 160'000}, {kNaN, 2'000}, {70, 70'000}, {129, 129'000}};
        for (const auto& [tbr, size] : sounds)
            info.formats.append(sound(u"opus"_s, tbr, size));
        const QList<YtDlpFormat> sorted = info.audioFormats();
        QStringList sizes;
        for (const YtDlpFormat& format : sorted)
            sizes.append(QString::number(*format.fileSize));
        // The two unknown ones keep the order in which they were added, 1000 before 2000.
        QCOMPARE(sizes, (QStringList{u"160000"_s, u"129000"_s, u"70000"_s, u"48000"_s, u"1000"_s, u"2000"_s}));
    }

    void theLabelNamesOnlyACountableFrameRate_data() {
        QTest::addColumn<double>("fps");
        QTest::addColumn<QString>("label");
        QTest::newRow("59.94") << 59.94 << u"1080p60"_s;
        QTest::newRow("30 is left out") << 30.0 << u"1080p"_s;
        // Infinity, NaN and 1e300 don't fit an integer, and converting such a double to one is
        // undefined in C++. The label has to leave them out before it rounds.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << u"1080p"_s;
        QTest::newRow("no number") << kNaN << u"1080p"_s;
        QTest::newRow("1e300") << 1e300 << u"1080p"_s;
    }
    void theLabelNamesOnlyACountableFrameRate() {
        QFETCH(double, fps);
        QFETCH(QString, label);
        QCOMPARE(picture(1080, fps).qualityLabelWithFrameRate(), label);
    }

    void soundAloneGivesThreeRowsAndNoBest() {
        YtDlpVideoInfo info;
        for (const double tbr : {48.0, 160.0, 70.0, 129.0})
            info.formats.append(sound(u"opus"_s, tbr, qint64(tbr * 10'000)));
        QVERIFY(video_detail::videoRows(info).isEmpty());
        const QList<VideoQualityRow> rows = video_detail::audioRows(info);
        // The sound at 48 is the one cut off. The third row's size belongs to 70, which confirms
        // that the lowest bitrate went and not the last one added.
        QCOMPARE(rows.size(), 3);
        QVERIFY(std::none_of(rows.begin(), rows.end(), [](const VideoQualityRow& row) { return row.best; }));
        // The sound's rows name no codec; the best by bitrate come first.
        QCOMPARE(rows.at(0).detail, u"1.5 MB"_s);
        QCOMPARE(rows.at(2).detail, u"684 KB"_s);
    }
};

KORVEL_TEST_CLASS(VideoDetailFactsTest);
#include "tst_video_detail_facts.moc"
