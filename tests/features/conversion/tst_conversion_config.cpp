/*
 * Pins down how conversion options are read from and written to JSON. The reading rows show which
 * input is tolerated and what it becomes, the refusing rows which input raises an error and how
 * the error names the field. The remaining tests cover the order of the written fields, a full
 * round trip through text and the values derived from the options. They work on plain values and
 * share no state.
 */
#include "features/conversion/domain/conversion_config.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// Walks the object in its own order, so the list shows the order in which toJson put the fields.
QStringList conversionConfigKeys(const ConversionConfig& config) {
    QStringList keys;
    const Json written = config.toJson();
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

} // namespace

// The stored form of a conversion's options.
class ConversionConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("written");
        QTest::newRow("empty is mp4") << u"{}"_qs << u"{}"_qs;
        // An unknown format is not refused but read as mp4, which is the default, so no difference
        // is left to list.
        QTest::newRow("unknown format") << u"{\"outputFormat\":\"m4v\"}"_qs << u"{}"_qs;
        // A codec that is given but not understood becomes h264, while the null codec below counts
        // as not given.
        QTest::newRow("unknown codec falls back") << u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"x264\"}"_qs
                                                  << u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"h264\"}"_qs;
        // The codec tolerates even a wrong type: 7 is read as aac. Compare lutPath among the
        // refused rows, where a number is an error.
        QTest::newRow("codec of another type falls back")
            << u"{\"audioCodec\":7}"_qs << u"{\"audioCodec\":\"aac\"}"_qs;
        QTest::newRow("null codec") << u"{\"videoCodec\":null}"_qs << u"{}"_qs;
        // The comparison is made on text, where 2 and 2.0 differ, so a speed kept as an integer
        // would fail here.
        QTest::newRow("integral speed is real") << u"{\"speed\":2}"_qs << u"{\"speed\":2.0}"_qs;
        QTest::newRow("null trim") << u"{\"trim\":null}"_qs << u"{}"_qs;
        QTest::newRow("unknown keys dropped") << u"{\"later\":{\"x\":1}}"_qs << u"{}"_qs;
        // An object that is present but empty is filled with its defaults, whereas a null one,
        // like the trim above, counts as absent.
        QTest::newRow("empty text style")
            << u"{\"textOverlayConfig\":{}}"_qs
            << u"{\"textOverlayConfig\":{\"position\":\"bottom\",\"fontSize\":24,\"fontColor\":\"white\",\"borderWidth\":2}}"_qs;
        QTest::newRow("metadata keeps order") << u"{\"metadata\":{\"z\":\"1\",\"a\":\"2\"}}"_qs
                                              << u"{\"metadata\":{\"z\":\"1\",\"a\":\"2\"}}"_qs;
        QTest::newRow("subtitle track defaults")
            << u"{\"subtitleTracks\":[{\"sourceIndex\":2}]}"_qs
            << u"{\"subtitleTracks\":[{\"sourceIndex\":2,\"language\":\"und\"}]}"_qs;
        QTest::newRow("pip defaults")
            << u"{\"pipConfig\":{\"overlayPath\":\"/o.mp4\"}}"_qs
            << u"{\"pipConfig\":{\"overlayPath\":\"/o.mp4\",\"position\":\"bottomRight\",\"scale\":0.25}}"_qs;
    }
    // Only the keys that differ from a fresh mp4 configuration are compared.
    void reading() {
        QFETCH(QString, json);
        QFETCH(QString, written);
        const ConversionConfig config = ConversionConfig::fromJsonString(json);
        Json expected = ConversionConfig().toJson();
        const Json changes = Json::parse(written.toStdString());
        // Lays the row's differences over a fresh configuration. A key is replaced as a whole, so
        // a nested object has to be written out in full in the row. Both sides are then parsed as
        // nlohmann::json, which sorts its keys and so makes the two texts comparable.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            expected[it.key()] = it.value();
        // Key order is checked apart; here only the values count.
        QCOMPARE(QString::fromStdString(nlohmann::json::parse(config.toJson().dump()).dump()),
                 QString::fromStdString(nlohmann::json::parse(expected.dump()).dump()));
        // What was read has to survive being written and read again, including the values that
        // were filled in.
        QCOMPARE(ConversionConfig::fromJsonString(config.toJsonString()), config);
    }

    // Nothing is partly built from a stored value of the wrong shape; a value
    // of the wrong type is named by its path in the conversion's own error.
    void refusing_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("named");
        // A real number is refused for an integer field even when it is whole. The other direction
        // is allowed, as the speed row above shows.
        QTest::newRow("real crf") << u"{\"crf\":18.0}"_qs << u"crf"_qs;
        // A missing part is named by its full path, here the absent endMs and not the trim as a
        // whole.
        QTest::newRow("half trim") << u"{\"trim\":{\"startMs\":1000}}"_qs << u"trim.endMs"_qs;
        QTest::newRow("text flag") << u"{\"twoPass\":\"yes\"}"_qs << u"twoPass"_qs;
        QTest::newRow("number text") << u"{\"lutPath\":3}"_qs << u"lutPath"_qs;
        // A wrong element is reported under the name of its list, without an index.
        QTest::newRow("list of numbers") << u"{\"concatFiles\":[1]}"_qs << u"concatFiles"_qs;
        QTest::newRow("metadata number") << u"{\"metadata\":{\"a\":1}}"_qs << u"metadata"_qs;
        QTest::newRow("blur without size") << u"{\"blurRegion\":{\"x\":1,\"y\":1}}"_qs << u"blurRegion.width"_qs;
        QTest::newRow("pip without path") << u"{\"pipConfig\":{}}"_qs << u"pipConfig.overlayPath"_qs;
        QTest::newRow("pip of a null path") << u"{\"pipConfig\":{\"overlayPath\":null}}"_qs
                                            << u"pipConfig.overlayPath"_qs;
        QTest::newRow("split without paths") << u"{\"splitScreen\":{\"layout\":\"grid\"}}"_qs
                                             << u"splitScreen.filePaths"_qs;
        QTest::newRow("track not an object") << u"{\"subtitleTracks\":[1]}"_qs << u"subtitleTracks"_qs;
        // A field inside a list element is named through the list, again without saying which
        // element it was.
        QTest::newRow("track title a number") << u"{\"subtitleTracks\":[{\"title\":2}]}"_qs
                                              << u"subtitleTracks.title"_qs;
        QTest::newRow("crop of texts") << u"{\"crop\":{\"x\":\"0\",\"y\":0,\"width\":1,\"height\":1}}"_qs
                                       << u"crop.x"_qs;
        // This is the largest unsigned 64-bit value, too big for a signed one. It has to be
        // refused, not wrapped around to -1.
        QTest::newRow("beyond an integer") << u"{\"crf\":18446744073709551615}"_qs << u"crf"_qs;
        // The text is valid JSON but no object, so there is no field to name and a fixed word
        // takes its place.
        QTest::newRow("array") << u"[1]"_qs << u"(configuration)"_qs;
        // This row and the next fail while the text is parsed, before a field is looked at. The
        // empty name tells the test to accept any std::exception.
        QTest::newRow("beyond a double") << u"{\"speed\":1e400}"_qs << QString();
        QTest::newRow("not json") << u"{"_qs << QString();
    }
    void refusing() {
        QFETCH(QString, json);
        QFETCH(QString, named);
        if (named.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::exception, ConversionConfig::fromJsonString(json));
            return;
        }
        try {
            ConversionConfig::fromJsonString(json);
            QFAIL("read a value of the wrong type");
        } catch (const ConversionConfigTypeError& error) {
            // The separator belongs to the check: a message ending in just "width" does not pass
            // for "blurRegion.width". An exception of another type is not caught here and fails
            // the test.
            QVERIFY2(QString::fromUtf8(error.what()).endsWith(u": "_qs + named), error.what());
        }
    }

    void writesOnlySetFieldsInFieldOrder() {
        ConversionConfig config;
        config.crf = 23;
        // Assigned after crf but expected before it, since the order follows the fields and not
        // the assignments.
        config.videoCodec = VideoCodecOption::h264;
        const QStringList keys = conversionConfigKeys(config);
        // Counts the two fields set here together with those written without being set, so a new
        // field that is written by default changes this number.
        QCOMPARE(keys.size(), 27);
        QCOMPARE(keys.mid(0, 4),
                 (QStringList{u"outputFormat"_qs, u"videoCodec"_qs, u"crf"_qs, u"hwAccel"_qs}));
        QCOMPARE(keys.last(), u"concatWithTransition"_qs);
    }

    void roundTripsEveryNestedRecord() {
        ConversionConfig config;
        config.outputFormat = OutputFormat::webm;
        config.trim = TrimRange{1500, 4000};
        config.crop = CropConfig{1, 2, 30, 40};
        config.textOverlayConfig = TextOverlayConfig::standard();
        config.blurRegion = BlurRegion{1, 2, 3, 4, u"pixelate"_qs, 7};
        // The scale is 0.5 and not the 0.25 that stands in for a missing key, so a lost value
        // cannot pass as the default.
        config.pipConfig = PipConfig{u"/p.mp4"_qs, u"topLeft"_qs, 0.5};
        config.splitScreen = SplitScreenConfig{{u"/a.mp4"_qs, u"/b.mp4"_qs}, u"vertical"_qs};
        // The source index is left empty and has to come back empty, not as 0, which would be a
        // valid index.
        config.subtitleTracks = QList<SubtitleTrackSpec>{{std::nullopt, u"/s.srt"_qs, u"vie"_qs, u"VI"_qs}};
        config.metadata = ConversionMetadata{{u"title"_qs, u"x"_qs}};
        config.extraArgs = QStringList{u"-map_metadata"_qs, u"-1"_qs};
        config.rotate = RotateOption::flipV;
        config.watermarkPosition = WatermarkPosition::center;
        config.resolution = ResolutionOption::p1440;
        config.audioCodec = AudioCodecOption::pcm;
        // Compared for equality after the trip through text, so the written digits have to give
        // back the same double.
        config.vignetteAngle = 0.6283;
        QCOMPARE(ConversionConfig::fromJsonString(config.toJsonString()), config);
        // The same two pairs in another order have to count as different, so a round trip that
        // sorted the metadata would be noticed.
        ConversionConfig reordered = config;
        reordered.metadata = ConversionMetadata{{u"b"_qs, u"1"_qs}, {u"a"_qs, u"2"_qs}};
        ConversionConfig other = config;
        other.metadata = ConversionMetadata{{u"a"_qs, u"2"_qs}, {u"b"_qs, u"1"_qs}};
        QVERIFY(!(reordered == other));
    }

    void derivedValues() {
        ConversionConfig mp4;
        mp4.removeVideo = true;
        QVERIFY(mp4.isAudioOnly());
        // An audio format decides by itself: the video codec set here does not make it a video
        // conversion.
        ConversionConfig mp3;
        mp3.outputFormat = OutputFormat::mp3;
        mp3.videoCodec = VideoCodecOption::h264;
        QVERIFY(mp3.isAudioOnly());
        QVERIFY(!ConversionConfig().isAudioOnly());
        ConversionConfig merge;
        // The list is set but holds no files, and that is not yet a merge.
        merge.concatFiles = QStringList{};
        QVERIFY(!merge.isConcat());
        // The leading dot and the letter case are ignored, so ".WebM" is found as webm.
        QCOMPARE(outputFormatFromExtension(u".WebM"_qs), std::optional<OutputFormat>(OutputFormat::webm));
        QCOMPARE(outputFormatFromExtension(QString()), std::nullopt);
        // Here an unknown extension gives nullopt and leaves the choice to the caller, while
        // reading the same "m4v" from JSON falls back to mp4.
        QCOMPARE(outputFormatFromExtension(u"m4v"_qs), std::nullopt);
    }
};

KORVEL_TEST_CLASS(ConversionConfigTest);
#include "tst_conversion_config.moc"
