/*
 * Tests the subtitles, audio tracks and stored preferences of a video screen, along with the text
 * helpers of its media information. The pure helpers are called directly with literal input,
 * several of them from tables of rows. The controller is driven through SubtitleRig, which wires
 * it to a hand-moved clock, an in-memory store, shared playback values and a picker with a
 * settable answer. Control enters through the controller's methods or a changed playback value;
 * results are read back from the controller, the command counter or the store. Stored values that
 * a controller should find are written before it loads them.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/domain/player_prefs_service.h"
#include "features/player/domain/player_track.h"
#include "features/player/presentation/media_info_helpers.h"
#include "features/player/presentation/media_info_sections.h"
#include "features/player/presentation/video_subtitle_controller.h"
#include "features/player/presentation/video_subtitle_files.h"
#include "features/player/presentation/video_track_menu.h"
#include "player_port_fakes.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Qt Test keeps table cells in QVariant, so a type used with addColumn and QFETCH has to be a
// declared metatype. The macro must stand at global scope, which is why the names are fully
// qualified here, and before the first use in a table.
Q_DECLARE_METATYPE(std::optional<korvel::ExternalSubtitle>)
Q_DECLARE_METATYPE(korvel::PlayerTrack)
Q_DECLARE_METATYPE(korvel::PipTrack)
Q_DECLARE_METATYPE(korvel::PlayerPrefs)

namespace {

// The URL matters as much as the path: preferences are saved and looked up under it, and its
// default equals the one in SubtitleRig::stored, so a test that names neither writes and reads the
// same entry. The folder need not exist unless the test scans it.
DownloadEntity tripDownload(const QString& folder, const QString& url = QStringLiteral("https://example.com/trip"))
{
    DownloadEntity trip;
    trip.id = 3;
    trip.url = url;
    trip.savePath = folder;
    trip.filename = QStringLiteral("Trip.mp4");
    return trip;
}

// An absent language (nullopt) and a present but empty one are different inputs, and the label
// table uses both. The title is absent unless given.
PlayerTrack audioTrack(const QString& id, std::optional<QString> language, std::optional<QString> title = {})
{
    PlayerTrack track{id, QStringLiteral("audio")};
    track.language = std::move(language);
    track.title = std::move(title);
    return track;
}

// The subtitles of one video without a player: commands are counted, time
// moves when the test says so.
struct SubtitleRig {
    // Shared with the controller, so advancing it here is what makes the controller's delayed save
    // due.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    // Must stay declared above prefs, whose initialiser already uses this store; members are built
    // in declaration order.
    MemoryStore preferences = makeMemoryStore();
    std::shared_ptr<PlayerPrefsService> prefs = std::make_shared<PlayerPrefsService>(preferences.store);
    SharedPlaybackValues playback;
    // Counts calls only. What a command contains is not looked at, so a test that cares which one
    // was sent has to check its effect elsewhere.
    int commands = 0;
    std::shared_ptr<AnsweringPicker> picker = std::make_shared<AnsweringPicker>();
    // Declared last and therefore destroyed first, while the counter, playback values and store it
    // was wired to still exist.
    std::unique_ptr<VideoSubtitleController> controller;

    // Kept apart from construction so that a test can fill the store or the preferences before the
    // controller exists.
    void make(const DownloadEntity& download)
    {
        // The command callback captures the rig itself, so a rig has to stay where it is once this
        // has run.
        VideoSubtitleController::Inputs inputs{download, QDir(download.savePath).filePath(download.filename), timers,
                                               playback, [this](auto) { ++commands; }};
        VideoSubtitleServices services{prefs, preferences.store, picker, std::make_shared<NoSubtitleSearch>()};
        controller = std::make_unique<VideoSubtitleController>(std::move(inputs), std::move(services));
    }
    // Reads through the preferences service instead of asking the controller, so it shows what was
    // really saved. Nothing saved under the URL gives nullopt, which the timing test relies on.
    std::optional<PlayerPrefs> stored(const QString& url = QStringLiteral("https://example.com/trip"))
    {
        return waitTask(prefs->getPrefs(url));
    }
};

} // namespace

// Qt Test finds the tests as private slots. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once per row, fetching cells by column name; renaming one of a
// pair or a column breaks the link. Each test builds its own rig or inputs, so none depends on
// another having run.
class TstVideoSubtitles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subtitleFilesAreNamedFromTheirNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<ExternalSubtitle>>("expected");
        // Returns an optional, not a plain subtitle, because a streamed cell must have exactly the
        // type of its column.
        const auto entry = [](const char* name, const char* language, const char* label, const char* extension) {
            return std::optional(ExternalSubtitle{QStringLiteral("/m/") + QString::fromUtf8(name),
                                                  QString::fromUtf8(language), QString::fromUtf8(label),
                                                  QString::fromUtf8(extension)});
        };
        // With no language part the label falls back to "Subtitle". A known code gives a language
        // name, an unknown one its upper-case form, while the language and extension fields keep
        // the spelling of the file name: "Trip.pt-BR.VTT" keeps "pt-BR" and "VTT" but is labelled
        // "PT-BR".
        QTest::newRow("bare") << "Trip.srt" << entry("Trip.srt", "", "Subtitle", "srt");
        QTest::newRow("english") << "Trip.en.srt" << entry("Trip.en.srt", "en", "English", "srt");
        QTest::newRow("unknown code") << "Trip.pt-BR.VTT" << entry("Trip.pt-BR.VTT", "pt-BR", "PT-BR", "VTT");
        // The name only has to begin with the media's base name: " 2" is not read as a language,
        // so the file counts as one without a language.
        QTest::newRow("longer name") << "Trip 2.srt" << entry("Trip 2.srt", "", "Subtitle", "srt");
        QTest::newRow("the media") << "Trip.mp4" << std::optional<ExternalSubtitle>();
        QTest::newRow("another base") << "Other.en.srt" << std::optional<ExternalSubtitle>();
        // The base name is compared with regard to case, so "trip" does not belong to "Trip".
        QTest::newRow("case of the base") << "trip.en.srt" << std::optional<ExternalSubtitle>();
    }
    void subtitleFilesAreNamedFromTheirNames()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<ExternalSubtitle>, expected);
        QCOMPARE(externalSubtitleFor(QStringLiteral("Trip"), QStringLiteral("/m/") + name), expected);
    }

    // Folders and links beside the media are not subtitles; a listing told
    // to stop gives nothing.
    void theFolderScanTakesFilesOnly()
    {
        // The scan reads a real directory, but names and entry kinds decide the result, so the
        // files can stay empty.
        QTemporaryDir folder;
        for (const char* name : {"Trip.mp4", "Trip.en.srt", "Trip.srt", "Trip.ja.ass", "Other.srt"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Both this folder and the link below carry names that would be accepted for a regular
        // file, so only their kind can keep them out. The link has an existing target, which rules
        // out a dangling link as the reason.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Trip.de.srt")));
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("Other.srt")), folder.filePath(QStringLiteral("Trip.fr.srt"))));
        // The last argument is asked whether to go on. Answering true gives a list, answering
        // false gives nullopt, which a caller can tell from a scan that found no subtitles.
        const std::optional<QList<ExternalSubtitle>> found =
            scanSubtitleFolder(folder.path(), QStringLiteral("Trip"), [] { return true; });
        QVERIFY(found);
        QStringList labels;
        for (const ExternalSubtitle& subtitle : *found)
            labels.append(subtitle.label);
        // Sorted so that the comparison does not depend on the order in which the directory is
        // listed.
        labels.sort();
        QCOMPARE(labels, (QStringList{"English", "Japanese", "Subtitle"}));
        QVERIFY(!scanSubtitleFolder(folder.path(), QStringLiteral("Trip"), [] { return false; }));
    }

    void audioTracksAreLabelled_data()
    {
        QTest::addColumn<PlayerTrack>("track");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // The code is recognised whatever its case, but shown as it was written. An unknown code
        // stands in for the missing name, hence "fin (fin)".
        QTest::newRow("known code") << audioTrack("1", QStringLiteral("ENG")) << 0 << "English (ENG)";
        QTest::newRow("unknown code") << audioTrack("1", QStringLiteral("fin")) << 0 << "fin (fin)";
        // The language here is present but empty. It has to count as missing, or the title would
        // not be reached.
        QTest::newRow("title") << audioTrack("1", QString(), QStringLiteral("Commentary")) << 0 << "Commentary";
        // The fallback number comes from the position, counted from zero, and not from the id:
        // position 2 gives "Track 3" although the id is 5.
        QTest::newRow("nothing") << audioTrack("5", std::nullopt) << 2 << "Track 3";
    }
    void audioTracksAreLabelled()
    {
        QFETCH(PlayerTrack, track);
        QFETCH(int, position);
        QFETCH(QString, label);
        QCOMPARE(audioTrackLabel(track, position), label);
    }

    // One audio track makes no audio section; two make it, with a divider;
    // an embedded track without a name is called by its id; the delay shows
    // as a chip; a file is checked when it is the one playing.
    void theMenuFollowsTheTracks()
    {
        TrackMenuInputs inputs;
        inputs.audioTracks = {audioTrack("1", QStringLiteral("eng"))};
        inputs.subtitleTracks = {PlayerTrack{QStringLiteral("3"), QStringLiteral("sub")}};
        // Names each entry by its value, or by its text key when it has no value, as headings do.
        // A divider has neither and shows up as an empty string, so one list checks both content
        // and layout.
        const auto values = [](const QList<TrackMenuItem>& items) {
            QStringList all;
            for (const TrackMenuItem& item : items)
                all.append(item.value.isEmpty() ? item.textKey : item.value);
            return all;
        };
        // The order fixes the indexes used just below: 1 is "off", 3 the embedded track, 4 the
        // divider and 5 the delay.
        QCOMPARE(values(buildTrackMenu(inputs)),
                 (QStringList{"player.subtitles", "off", "player.subtitleEmbedded", "embedded_3", "", "delay",
                              "load_file", "search_online", "appearance"}));
        QCOMPARE(buildTrackMenu(inputs).at(3).text, QStringLiteral("Track 3"));
        // No current subtitle is set, so "off" is the checked entry, and a delay of zero shows no
        // chip.
        QVERIFY(buildTrackMenu(inputs).at(1).checked);
        QVERIFY(buildTrackMenu(inputs).at(5).chip.isEmpty());

        inputs.audioTracks.append(audioTrack("2", QStringLiteral("jpn")));
        inputs.currentAudio = inputs.audioTracks.at(1);
        inputs.externalSubtitles = {ExternalSubtitle{"/m/Trip.en.srt", "en", "English", "srt"}};
        inputs.currentSubtitle = PlayerTrack::file("/m/Trip.en.srt", QStringLiteral("English"), QStringLiteral("en"));
        inputs.delayMs = -300;
        // The audio section pushes the rest down by four: heading, two tracks and a divider take 0
        // to 3, the subtitle heading is 4 and "off" moves from 1 to 5. That is the entry checked
        // further down as no longer selected.
        const QList<TrackMenuItem> items = buildTrackMenu(inputs);
        QCOMPARE(values(items).mid(0, 4), (QStringList{"player.audioTrack", "audio_1", "audio_2", ""}));
        QCOMPARE(items.at(2).text, QStringLiteral("Japanese (jpn)"));
        QVERIFY(!items.at(1).checked && items.at(2).checked);
        const auto external = std::find_if(items.begin(), items.end(),
                                           [](const TrackMenuItem& item) { return item.value == "external_0"; });
        QVERIFY(external != items.end());
        QCOMPARE(external->text, QStringLiteral("English (.srt)"));
        QVERIFY(external->checked);
        QVERIFY(!items.at(5).checked);
        const auto delay = std::find_if(items.begin(), items.end(),
                                        [](const TrackMenuItem& item) { return item.value == "delay"; });
        QCOMPARE(delay->chip, QStringLiteral("-300ms"));
        // A positive delay carries an explicit plus sign, so the direction is visible either way.
        QCOMPARE(subtitleDelayText(500), QStringLiteral("+500ms"));
    }

    void menuValuesChooseTheirTrack()
    {
        TrackMenuInputs inputs;
        inputs.audioTracks = {audioTrack("1", QStringLiteral("eng")), audioTrack("2", QStringLiteral("jpn"))};
        inputs.subtitleTracks = {PlayerTrack{QStringLiteral("3"), QStringLiteral("sub")}};
        // The three files differ only in their path, so the path alone tells which one was chosen.
        for (const char* name : {"a", "b", "c"})
            inputs.externalSubtitles.append(
                ExternalSubtitle{QStringLiteral("/m/") + QString::fromUtf8(name), "en", "English", "srt"});
        using K = TrackMenuChoice::Kind;
        // The suffix of an audio or embedded value is the track's id, whereas that of an external
        // value is an index into the file list.
        QCOMPARE(chooseTrackMenuValue("audio_2", inputs), (TrackMenuChoice{K::audio, inputs.audioTracks.at(1)}));
        // A track that went away while the menu was open: none.
        QCOMPARE(chooseTrackMenuValue("audio_9", inputs), (TrackMenuChoice{K::audio, PlayerTrack::none()}));
        QCOMPARE(chooseTrackMenuValue("embedded_3", inputs), (TrackMenuChoice{K::subtitle, inputs.subtitleTracks.at(0)}));
        // Switching subtitles off is a real choice: the kind is subtitle with an empty track. Kind
        // none means that the value selects nothing at all.
        QCOMPARE(chooseTrackMenuValue("off", inputs), (TrackMenuChoice{K::subtitle, PlayerTrack::none()}));
        // A suffix that is not a number selects the first file, while a number past the end, such
        // as 7 with three files, selects nothing.
        const TrackMenuChoice first = chooseTrackMenuValue("external_x", inputs);
        QCOMPARE(first.track, PlayerTrack::file("/m/a", QStringLiteral("English"), QStringLiteral("en")));
        QVERIFY(first.track.isUri);
        QCOMPARE(chooseTrackMenuValue("external_7", inputs).kind, K::none);
        QCOMPARE(chooseTrackMenuValue("appearance", inputs).kind, K::appearance);
        QCOMPARE(chooseTrackMenuValue("whatever", inputs).kind, K::none);
    }

    // The columns are what the player reports as showing, what had been recorded before, and what
    // should be recorded now. The reported track decides; the old record only helps to describe a
    // file that was not found beside the media.
    void theShownTrackIsRecorded_data()
    {
        QTest::addColumn<PipTrack>("shown");
        QTest::addColumn<PlayerTrack>("recorded");
        QTest::addColumn<PlayerTrack>("expected");
        PlayerTrack signs{QStringLiteral("2"), QStringLiteral("sub")};
        signs.title = QStringLiteral("Signs");
        const PlayerTrack english = PlayerTrack::file("/m/Trip.en.srt", QStringLiteral("English"), QStringLiteral("en"));
        const PlayerTrack picked = PlayerTrack::file("/x/sub.vtt", QStringLiteral("picked"), std::nullopt);
        const PlayerTrack none = PlayerTrack::none();
        QTest::newRow("the file beside the media") << PipTrack{"/m/Trip.en.srt", true} << none << english;
        // The scanned entry wins over the record, so the title "Trip.en.srt" gives way to
        // "English" and the language is filled in.
        QTest::newRow("beside the media, picked by name")
            << PipTrack{"/m/Trip.en.srt", true}
            << PlayerTrack::file("/m/Trip.en.srt", QStringLiteral("Trip.en.srt"), std::nullopt) << english;
        QTest::newRow("another file kept") << PipTrack{"/x/sub.vtt", true} << picked << picked;
        // Without a matching record or scanned entry only the path is known, so the file name
        // becomes the title and the language stays absent.
        QTest::newRow("another file by its name")
            << PipTrack{"/x/sub.vtt", true} << none
            << PlayerTrack::file("/x/sub.vtt", QStringLiteral("sub.vtt"), std::nullopt);
        QTest::newRow("embedded") << PipTrack{"2", false} << none << signs;
        QTest::newRow("off") << PipTrack{"no", false} << english << none;
        // Id 7 is not in the track list, so the result is no track, and the stale record is not
        // kept.
        QTest::newRow("gone from the list") << PipTrack{"7", false} << signs << none;
    }
    void theShownTrackIsRecorded()
    {
        QFETCH(PipTrack, shown);
        QFETCH(PlayerTrack, recorded);
        QFETCH(PlayerTrack, expected);
        // The same file as a track list entry: a number for its id, not a URI, marked external.
        // The rows about this file still expect the URI form with the scanned label, not this
        // entry.
        PlayerTrack loaded = PlayerTrack::file("/m/Trip.en.srt", std::nullopt, std::nullopt);
        loaded.id = QStringLiteral("5");
        loaded.isUri = false;
        loaded.external = true;
        PlayerTrack signs{QStringLiteral("2"), QStringLiteral("sub")};
        signs.title = QStringLiteral("Signs");
        const QList<ExternalSubtitle> files{ExternalSubtitle{"/m/Trip.en.srt", "en", "English", "srt"}};
        QCOMPARE(shownTrack(shown, {signs, loaded}, files, recorded), expected);
    }

    void backgroundPresetsRoundTheirAlpha()
    {
        // 170 / 255 is about 0.667, which lies 0.083 from 0.75 and 0.167 from 0.5.
        QCOMPARE(nearestBackgroundOpacityPreset(170.0 / 255.0), 0.75);
        // Half-way between two presets keeps the lower one.
        QCOMPARE(nearestBackgroundOpacityPreset(0.125), 0.0);
        QCOMPARE(nearestBackgroundOpacityPreset(0.3), 0.25);
        // The alpha is the preset times 255, rounded: 0.25 gives 63.75 and so 0x40, 0.5 gives
        // 127.5 and so 0x80, 0.75 gives 191.25 and so 0xBF. The list also fixes the ascending
        // order of the presets.
        QList<int> alphas;
        for (const double preset : backgroundOpacityPresets)
            alphas.append(backgroundForOpacityPreset(preset).alpha());
        QCOMPARE(alphas, (QList<int>{0x00, 0x40, 0x80, 0xBF}));
    }

    void mediaFactsAreFormatted()
    {
        // Zero counts as unknown and shows a dash. Units step at 1024, so 1023 is still in bytes
        // and 1536 / 1024 gives 1.5 KB.
        QCOMPARE(formatFileSize(0), QStringLiteral("—"));
        QCOMPARE(formatFileSize(1023), QStringLiteral("1023 B"));
        QCOMPARE(formatFileSize(1536), QStringLiteral("1.5 KB"));
        QCOMPARE(formatFileSize(1048576), QStringLiteral("1.0 MB"));
        QCOMPARE(formatFileSize(1073741824), QStringLiteral("1.0 GB"));
        QCOMPARE(formatSampleRate(48000), QStringLiteral("48,000 Hz"));
        QCOMPARE(formatSampleRate(0), QStringLiteral("—"));
        // Layout and count are combined when both are known. The count can stand alone, and an
        // empty layout with a count of zero is treated like two absent values.
        QCOMPARE(formatChannels(QStringLiteral("stereo"), 2), QStringLiteral("Stereo (2ch)"));
        QCOMPARE(formatChannels(QStringLiteral("5.1"), 6), QStringLiteral("5.1 (6ch)"));
        QCOMPARE(formatChannels(std::nullopt, 6), QStringLiteral("6ch"));
        QCOMPARE(formatChannels(QString(), 0), QStringLiteral("—"));
        QCOMPARE(formatChannels(std::nullopt, std::nullopt), QStringLiteral("—"));
        // 128500 / 1000 is 128.5, which rounds up to 129; cutting off the fraction would give 128.
        QCOMPARE(bitsPerSecondToKbps(128500), std::optional<qint64>(129));
        QCOMPARE(formatBitrate(1411), QStringLiteral("1,411 kbps"));
        // Seven digits need two separators, which a single split at the thousands would miss.
        QCOMPARE(formatBitrate(1234567), QStringLiteral("1,234,567 kbps"));
        QCOMPARE(formatResolution(1920, 1080), QStringLiteral("1920×1080"));
        QCOMPARE(formatResolution(1920, std::nullopt), QStringLiteral("—"));
        QCOMPARE(formatCodecName(QStringLiteral("HEVC")), QStringLiteral("H.265"));
        // A codec without a special display name is shown in upper case.
        QCOMPARE(formatCodecName(QStringLiteral("truehd")), QStringLiteral("TRUEHD"));
    }

    // Before any audio track is chosen the channels and rate come from the
    // audio output; a video without its output parameters shows dashes.
    void mediaInfoFallsBackOnTheOutput()
    {
        MediaInfoInputs inputs;
        inputs.fileName = QStringLiteral("Trip.mp4");
        // Audio parameters come first, video parameters second. Text that does not parse must
        // leave the video values absent without disturbing the audio ones.
        readOutputParams(inputs, R"({"hr-channels":"stereo","channel-count":2,"samplerate":48000})", "not json");
        const QList<MediaInfoSection> sections = mediaInfoSections(inputs);
        // Addresses a cell by section and row index, so the checks below also depend on the order
        // of both: section 1 takes its rows 1 and 2 from the audio output, and section 2 starts
        // with the file name.
        const auto value = [&sections](int section, int row) {
            return sections.at(section).rows.at(row).value;
        };
        QCOMPARE(value(0, 1), QStringLiteral("—"));
        QCOMPARE(value(1, 0), QStringLiteral("—"));
        QCOMPARE(value(1, 1), QStringLiteral("Stereo (2ch)"));
        QCOMPARE(value(1, 2), QStringLiteral("48,000 Hz"));
        QCOMPARE(value(1, 3), QStringLiteral("—"));
        QCOMPARE(value(2, 0), QStringLiteral("Trip.mp4"));
        QCOMPARE(value(2, 1), QStringLiteral("—"));
    }

    void theTrackListReads()
    {
        // The adjacent literals join into one JSON array of four entries. The last has no id and
        // is dropped, leaving three tracks of which one is audio.
        const QList<PlayerTrack> tracks = parsePlayerTrackList(
            R"([{"id":1,"type":"video","codec":"h264"},)"
            R"({"id":1,"type":"audio","lang":"eng","codec":"aac","demux-channel-count":2,"demux-samplerate":48000},)"
            R"({"id":2,"type":"sub","title":"Signs"},{"type":"audio"}])");
        QCOMPARE(tracks.size(), 3);
        QCOMPARE(tracksOfType(tracks, QStringLiteral("audio")).size(), 1);
        // Numeric ids become strings. The video track has id 1 too, so an id identifies a track
        // only together with its type.
        const PlayerTrack audio = tracks.at(1);
        QCOMPARE(audio.id, QStringLiteral("1"));
        QCOMPARE(audio.language, std::optional<QString>(QStringLiteral("eng")));
        QCOMPARE(audio.sampleRate, std::optional<qint64>(48000));
        QCOMPARE(tracks.at(2).title, std::optional<QString>(QStringLiteral("Signs")));
        QVERIFY(parsePlayerTrackList("garbage").isEmpty());
    }

    // Three volume changes within a second save once, a second after the
    // last; a close saves at once; the end of the screen drops a pending save.
    void preferencesSaveASecondAfterTheLastChange()
    {
        SubtitleRig rig;
        rig.make(tripDownload(QStringLiteral("/nowhere")));
        rig.controller->start(true);
        // The changes fall at 0, 400 and 800 ms and the loop ends at 1200 ms. A delay counted from
        // the first change would have saved at 1000 ms, so the empty store after the loop shows
        // that each change restarts it. The save is due at 1800 ms: 599 more reaches 1799, and the
        // last millisecond triggers it.
        for (const double volume : {0.9, 0.8, 0.7}) {
            rig.playback.volume->set(volume);
            rig.timers->advance(std::chrono::milliseconds(400));
        }
        QVERIFY(!rig.stored());
        rig.timers->advance(std::chrono::milliseconds(599));
        QVERIFY(!rig.stored());
        rig.timers->advance(std::chrono::milliseconds(1));
        // The timer only starts the save, which finishes asynchronously, so the result is polled
        // for.
        QTRY_VERIFY(rig.stored());
        QCOMPARE(rig.stored()->volume, 0.7);

        rig.controller->stepDelay(100);
        // The clock is not moved here, so the value can only have arrived through the immediate
        // save.
        waitTask(rig.controller->savePrefsNow());
        QCOMPARE(rig.stored()->subtitleDelayMs, 100);
        rig.controller->stepDelay(100);
        // Two seconds is well past the one-second delay, so a save that survived the disposal
        // would have run and replaced the 100.
        rig.controller->dispose();
        rig.timers->advance(std::chrono::seconds(2));
        QCOMPARE(rig.stored()->subtitleDelayMs, 100);
    }

    void aFreshStartRestoresTheMedia_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<PlayerPrefs>("stored");
        QTest::addColumn<int>("commands");
        // Four values differ from the defaults but at most three commands are expected: the font
        // size is taken over by the controller without one.
        PlayerPrefs changed;
        changed.speed = 1.5;
        changed.volume = 0.4;
        changed.subtitleFontSize = 40;
        changed.subtitleDelayMs = 250;
        // The rate and the volume; the delay goes to the player as well.
        QTest::newRow("fresh") << true << changed << 3;
        QTest::newRow("take-over") << false << changed << 1;
        QTest::newRow("defaults send nothing") << true << PlayerPrefs{} << 0;
    }
    void aFreshStartRestoresTheMedia()
    {
        QFETCH(bool, fresh);
        QFETCH(PlayerPrefs, stored);
        QFETCH(int, commands);
        SubtitleRig rig;
        waitTask(rig.prefs->savePrefs(QStringLiteral("https://example.com/trip"), stored));
        rig.make(tripDownload(QStringLiteral("/nowhere")));
        // Awaited directly, so the command count and values below are read after loading has
        // finished.
        waitTask(rig.controller->loadPlayerPrefs(fresh));
        QCOMPARE(rig.commands, commands);
        // In a take-over the shared speed and volume keep what they hold, here the initial 1.0,
        // while the font size and delay are read from the preferences in both cases.
        QCOMPARE(rig.playback.speed->state(), fresh ? stored.speed : 1.0);
        QCOMPARE(rig.playback.volume->state(), fresh ? stored.volume : 1.0);
        QCOMPARE(rig.controller->fontSize(), stored.subtitleFontSize);
        QCOMPARE(rig.controller->delayMs(), stored.subtitleDelayMs);
    }

    void aDownloadWithoutAnAddressKeepsNoPreferences()
    {
        SubtitleRig rig;
        // Puts an entry under the empty address on purpose. Its speed of 2.0 would cause a command
        // if it were loaded, and would be overwritten if the controller saved there.
        waitTask(rig.prefs->savePrefs(QString(), PlayerPrefs{2.0}));
        rig.make(tripDownload(QStringLiteral("/nowhere"), QString()));
        waitTask(rig.controller->loadPlayerPrefs(true));
        QCOMPARE(rig.commands, 0);
        rig.controller->stepDelay(500);
        waitTask(rig.controller->savePrefsNow());
        QCOMPARE(rig.stored(QString())->speed, 2.0);
    }

    void aPickedFileBecomesTheSubtitle()
    {
        SubtitleRig rig;
        rig.make(tripDownload(QStringLiteral("/nowhere")));
        // The picker has no answer yet, so nothing is chosen and no command may go out.
        waitTask(rig.controller->loadSubtitleFile());
        QCOMPARE(rig.commands, 0);
        rig.picker->answer = QStringLiteral("/elsewhere/sub.vtt");
        waitTask(rig.controller->loadSubtitleFile());
        QCOMPARE(rig.commands, 1);
        // A file from elsewhere is titled with its file name, and no language is claimed for it.
        QCOMPARE(rig.controller->subtitleTrack(),
                 PlayerTrack::file(QStringLiteral("/elsewhere/sub.vtt"), QStringLiteral("sub.vtt"), std::nullopt));
    }

    // The look is read from the preferences, each change is kept at once,
    // and a reset stores the defaults again.
    void theLookIsKept()
    {
        SubtitleRig rig;
        // Colours are stored as ARGB integers; 0xFFFFFF00 is opaque yellow. Both values are
        // written before the controller starts, since that is when it reads them.
        waitTask(rig.preferences.store->setInt(QStringLiteral("subtitle_text_color"), 0xFFFFFF00));
        waitTask(rig.preferences.store->setBool(QStringLiteral("subtitle_bg_enabled"), false));
        rig.make(tripDownload(QStringLiteral("/nowhere")));
        rig.controller->start(false);
        QCOMPARE(rig.controller->textColor(), QColor(Qt::yellow));
        QVERIFY(!rig.controller->backgroundEnabled());
        // No background colour was stored, so this is the default one, whose alpha of 170 is
        // nearest to the 0.75 preset.
        QCOMPARE(rig.controller->backgroundOpacity(), 0.75);

        rig.controller->setFontSize(48);
        rig.controller->setBackgroundOpacity(0.25);
        // The setters return before the store has been written, hence the polling. An opacity of
        // 0.25 is stored as black with alpha 0x40.
        QTRY_COMPARE(rig.preferences.store->getDouble(QStringLiteral("subtitle_font_size")), std::optional<double>(48));
        QTRY_COMPARE(rig.preferences.store->getInt(QStringLiteral("subtitle_bg_color")), std::optional<qint64>(0x40000000));
        QCOMPARE(rig.controller->backgroundOpacity(), 0.25);

        rig.controller->resetAppearance();
        // 4294967295 is 0xFFFFFFFF, opaque white. It does not fit a signed 32-bit integer, so the
        // store has to handle 64-bit values.
        QTRY_COMPARE(rig.preferences.store->getInt(QStringLiteral("subtitle_text_color")),
                     std::optional<qint64>(4294967295));
        // 2852126720 is 0xAA000000, black with alpha 170, which reads back as the 0.75 preset
        // below.
        QCOMPARE(rig.preferences.store->getInt(QStringLiteral("subtitle_bg_color")), std::optional<qint64>(2852126720));
        QCOMPARE(rig.preferences.store->getBool(QStringLiteral("subtitle_bg_enabled")), std::optional<bool>(true));
        QCOMPARE(rig.preferences.store->getDouble(QStringLiteral("subtitle_bottom_padding")), std::optional<double>(24));
        QCOMPARE(rig.controller->backgroundOpacity(), 0.75);
    }

    // A newer scan, or the end of the screen, makes an older one publish nothing.
    void onlyTheNewestScanPublishes()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("Trip.en.srt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        SubtitleRig rig;
        rig.make(tripDownload(folder.path()));
        int published = 0;
        connect(rig.controller.get(), &VideoSubtitleController::externalSubtitlesChanged, [&published] { ++published; });
        // A QCoro task starts running when it is created, so this scan is under way before the
        // next one begins. It is awaited afterwards so that a late publication would still be
        // counted.
        QCoro::Task<> older = rig.controller->scanForSubtitles();
        waitTask(rig.controller->scanForSubtitles());
        waitTask(std::move(older));
        QCOMPARE(published, 1);
        QCOMPARE(rig.controller->externalSubtitleCount(), 1);
        // Disposed between start and completion, then awaited to the end: the count must stay at 1
        // even though the scan itself finishes.
        QCoro::Task<> dropped = rig.controller->scanForSubtitles();
        rig.controller->dispose();
        waitTask(std::move(dropped));
        QCOMPARE(published, 1);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included here,
// after the full class definition.
KORVEL_TEST_CLASS(TstVideoSubtitles);
#include "tst_video_subtitles.moc"
