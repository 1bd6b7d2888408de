/*
 * Checks how stored presets are decoded from text and encoded again, how the map of presets
 * changes on a save or a removal, and how a preset's JSON moves between a tool's options and the
 * stored form. The tests work on plain values: withSaved and withRemoved hand back a new map and
 * applied hands back new options, so each result has to be assigned for the next step to see it.
 * No store, file or screen takes part.
 */
#include "features/studio/domain/studio_presets.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// The stored presets: what is read back, how saves and removals change the
// list, and what a preset's data does to the options.
class StudioPresetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("one speed preset") << R"({"speed":[{"name":"Fast","data":{"speed":2.0}}]})"
                                          << R"({"speed":[{"name":"Fast","data":{"speed":2.0}}]})";
        // Both gaps are filled in rather than refused: an empty object still counts as a preset,
        // gets the name "Preset" and an empty data object.
        QTest::newRow("no name, no data") << R"({"speed":[{}]})" << R"({"speed":[{"name":"Preset","data":{}}]})";
        QTest::newRow("a name of another type") << R"({"speed":[{"name":3,"data":[1]}]})"
                                                << R"({"speed":[{"name":"Preset","data":{}}]})";
        QTest::newRow("not JSON") << "speed=2" << "{}";
        QTest::newRow("an array") << R"([{"name":"Fast"}])" << "{}";
        // Two wrong shapes in one row. "speed" holds an object where a list is expected, and
        // "volume" holds a list without presets; neither leaves a key behind, so the outcome is
        // "{}" and not {"volume":[]}.
        QTest::newRow("a tool of no list") << R"({"speed":{"name":"Fast"},"volume":[]})" << "{}";
        QTest::newRow("a preset that is no object") << R"({"speed":["Fast"]})" << "{}";
        // The 300 opening brackets are matched by 300 closing ones, so the text is well-formed
        // JSON. Only its nesting makes decode give up, and then the whole text counts as empty,
        // not just the one preset.
        QTest::newRow("too deep") << QString(R"({"speed":[{"name":"x","data":)") + QString(300, u'[') +
                                         QString(300, u']') + "}]}"
                                  << "{}";
    }
    void storedTexts() {
        QFETCH(QString, text);
        // The comparison is between texts, so it also pins the written form: no spaces, name
        // before data, and 2.0 staying 2.0 instead of turning into 2.
        QTEST(StudioPresets::encode(StudioPresets::decode(text)), "read");
    }

    void aSecondSaveOfANameTakesTheFirstPlace() {
        StudioPresetMap presets;
        presets = StudioPresets::withSaved(presets, "speed", "Fast", Json{{"speed", 2.0}});
        presets = StudioPresets::withSaved(presets, "speed", "Slow", Json{{"speed", 0.5}});
        // Saving "Fast" again replaces its data where it stands. The list stays at two entries,
        // index 0 is still "Fast", and its speed goes from 2.0 to 3.0.
        presets = StudioPresets::withSaved(presets, "speed", "Fast", Json{{"speed", 3.0}});
        QCOMPARE(presets["speed"].size(), 2);
        QCOMPARE(presets["speed"][0].name, u"Fast"_qs);
        QCOMPARE(presets["speed"][0].data["speed"].get<double>(), 3.0);
        // Names are told apart by case.
        presets = StudioPresets::withRemoved(presets, "speed", "fast");
        QCOMPARE(presets["speed"].size(), 2);
        presets = StudioPresets::withRemoved(presets, "speed", "Fast");
        QCOMPARE(presets["speed"].size(), 1);
        QCOMPARE(presets["speed"][0].name, u"Slow"_qs);
    }

    void onlySixToolsKeepPresets() {
        const StudioOptions options;
        // snapshot gives an empty result for a tool without presets. Besides the tools asked for
        // here, denoise, speed and desilence have one too, as the next test shows, which with
        // convert makes six.
        QVERIFY(StudioPresets::snapshot(StudioToolId::compress, options));
        QVERIFY(StudioPresets::snapshot(StudioToolId::volume, options));
        QVERIFY(!StudioPresets::snapshot(StudioToolId::trim, options));
        QVERIFY(!StudioPresets::snapshot(StudioToolId::vocals, options));
        QVERIFY(!StudioPresets::snapshot(StudioToolId::merge, options));
        // No format is kept while none was chosen.
        QVERIFY(!StudioPresets::snapshot(StudioToolId::convert, options)->contains("format"));
    }

    void aSnapshotAppliesBackToTheSameOptions() {
        StudioOptions saved;
        // The values differ from the defaults that the last test reads, such as 20 MB, -16, a
        // factor of 1.5 and the balanced levels. A key that applied passed over would therefore
        // show up as a difference.
        saved.compress = CompressOptions{CompressMode::targetSize, CompressLevel::strong, ResolutionOption::p720, true, 8.5};
        saved.volume = VolumeOptions{VolumeMode::adjust, -23, -4.5};
        saved.denoise.method = NoiseMethod::voice;
        saved.speed.factor = 0.75;
        saved.desilence.level = SilenceLevel::aggressive;
        const StudioInput input{u"a.mp4"_qs, 1, {}};
        for (StudioToolId tool : {StudioToolId::compress, StudioToolId::volume, StudioToolId::denoise, StudioToolId::speed,
                                  StudioToolId::desilence}) {
            // The preset goes onto fresh options, so what comes back can only stem from the
            // snapshot. The snapshots are compared and not the options, which limits the check to
            // what a preset holds.
            const StudioOptions back = StudioPresets::applied(tool, *StudioPresets::snapshot(tool, saved), StudioOptions{}, input);
            QCOMPARE(StudioPresets::snapshot(tool, back), StudioPresets::snapshot(tool, saved));
        }
    }

    // A key that is missing, wrongly typed or naming no value leaves its option.
    void aPresetChangesOnlyWhatItCanRead() {
        MediaInfo silent;
        silent.hasVideo = true;
        silent.hasAudio = false;
        const StudioInput input{u"a.mp4"_qs, 1, silent};
        StudioOptions options;
        options.convert.format = OutputFormat::mkv;
        // Keys are judged one by one. The input has a picture but no sound, so "mp3" is not taken
        // and mkv stays, while quality and audioKbps of the same object are applied.
        options = StudioPresets::applied(StudioToolId::convert,
                                         Json{{"quality", "high"}, {"audioKbps", 320}, {"format", "mp3"}}, options, input);
        QCOMPARE(toString(options.convert.quality), u"high"_qs);
        QCOMPARE(options.convert.audioKbps, qint64(320));
        QVERIFY(options.convert.format == OutputFormat::mkv);
        options = StudioPresets::applied(StudioToolId::denoise, Json{{"method", "ultra"}, {"strength", "strong"}}, options, input);
        QCOMPARE(toString(options.denoise.method), u"balanced"_qs);
        QCOMPARE(toString(options.denoise.strength), u"strong"_qs);
        options = StudioPresets::applied(StudioToolId::speed, Json{{"speed", "fast"}}, options, input);
        options = StudioPresets::applied(StudioToolId::desilence, Json{{"level", "loud"}}, options, input);
        QVERIFY(options.desilence.level == SilenceLevel::balanced);
        QCOMPARE(options.speed.factor, 1.5);
        options = StudioPresets::applied(StudioToolId::compress, Json{{"h265", "yes"}, {"targetMB", "big"}}, options, input);
        QVERIFY(!options.compress.h265);
        QCOMPARE(options.compress.targetMB, 20.0);
        // 1.5 is a number but not a whole one, so normTarget stays at -16. The mode beside it is
        // readable and still changes.
        options = StudioPresets::applied(StudioToolId::volume, Json{{"normTarget", 1.5}, {"mode", "mute"}}, options, input);
        QCOMPARE(options.volume.normTarget, qint64(-16));
        QCOMPARE(toString(options.volume.mode), u"mute"_qs);
        options = StudioPresets::applied(StudioToolId::convert, Json{{"format", "mkv2"}}, options, input);
        QVERIFY(options.convert.format == OutputFormat::mkv);
    }
};

// The class is declared in this .cpp, so its moc output has to be included below, after the class
// is complete.
KORVEL_TEST_CLASS(StudioPresetsTest);
#include "tst_studio_presets.moc"
