/*
 * Checks the preferences panel: the pure rules on codecs, timestamps, subtitle groups and
 * translated captions, and the panel state built on such rules. A ConfigPreferencesPanelState is
 * made from inputs holding the settings and the video's details, is changed through its setters,
 * and gives its result as a PreferencesOverrides from currentState. Its optional callback reports
 * changes, which some tests count. Time fields keep typed text apart from the accepted range, so
 * typing and finalizing are separate steps.
 */
#include "features/option_sheets/domain/config_preferences_panel_state.h"
#include "features/option_sheets/domain/preferences_panel_rules.h"
#include "support/test_registry.h"
#include "enum_names.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::PreferencesPanelRules;
using std::chrono::seconds;

namespace {

// The fields are filled by position as language, name and automatic flag, an order that differs
// from the parameters'.
SubtitleTrackInfo track(const QString& lang, bool isAuto = false, const QString& name = {}) {
    return {lang, name, isAuto};
}

// The default 3725 s is 1:02:05, just long enough to need an hour part; nullopt stands for an
// unknown duration.
ConfigPreferencesPanelInputs inputs(std::optional<seconds> duration = seconds(3725)) {
    ConfigPreferencesPanelInputs in;
    in.videoInfo.duration = duration;
    return in;
}

} // namespace

// Tests that need a panel build their own, so no selection or typed text passes from one test to
// the next.
class PreferencesPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codecsPerContainer_data() {
        QTest::addColumn<int>("container");
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("audio");
        // Enum values cross the table as int, which needs no metatype, and the container's name
        // becomes the row name.
        const auto row = [](ContainerFormatPreference c, QStringList v, QStringList a) {
            QTest::newRow(qPrintable(toString(c))) << int(c) << v << a;
        };
        using CF = ContainerFormatPreference;
        row(CF::mkv, {"auto", "h264", "h265", "vp9", "av1"}, {"auto", "aac", "opus", "mp3"});
        row(CF::mp4, {"auto", "h264", "h265"}, {"auto", "aac"});
        row(CF::mov, {"auto", "h264", "h265"}, {"auto", "aac"});
        row(CF::m4v, {"auto", "h264", "h265"}, {"auto", "aac"});
        row(CF::webm, {"auto", "vp9", "av1"}, {"auto", "opus"});
        row(CF::avi, {"auto", "h264"}, {"auto", "aac"});
        row(CF::flv, {"auto", "h264"}, {"auto", "aac"});
    }
    void codecsPerContainer() {
        QFETCH(int, container);
        QFETCH(QStringList, video);
        QFETCH(QStringList, audio);
        // Comparing lists of names also pins their order, with "auto" first in every container.
        QStringList v, a;
        for (auto codec : videoCodecsFor(ContainerFormatPreference(container)))
            v << toString(codec);
        for (auto codec : audioCodecsFor(ContainerFormatPreference(container)))
            a << toString(codec);
        QCOMPARE(v, video);
        QCOMPARE(a, audio);
    }

    void containerChangesNormaliseCodecs() {
        ConfigPreferencesPanelInputs in = inputs();
        // WebM takes neither h264 nor aac, so the constructor itself already has to replace both
        // with auto.
        in.settings.containerFormatPreference = ContainerFormatPreference::webm;
        in.settings.videoCodecPreference = VideoCodecPreference::h264;
        in.settings.audioCodecPreference = AudioCodecPreference::aac;
        int changes = 0;
        ConfigPreferencesPanelState panel(in, [&](const PreferencesOverrides&) { ++changes; });
        QCOMPARE(named(panel.videoCodec()), named(VideoCodecPreference::auto_));
        QCOMPARE(named(panel.audioCodec()), named(AudioCodecPreference::auto_));
        // Matroska would allow aac, yet the earlier choice does not come back: once normalised,
        // the codec stays auto.
        panel.setContainerFormat(ContainerFormatPreference::mkv);
        QCOMPARE(named(panel.audioCodec()), named(AudioCodecPreference::auto_));
        panel.setAudioCodec(AudioCodecPreference::mp3);
        panel.setVideoCodec(VideoCodecPreference::vp9);
        // MP4 takes neither mp3 nor vp9, so both choices just made fall back to auto.
        panel.setContainerFormat(ContainerFormatPreference::mp4);
        QCOMPARE(named(panel.audioCodec()), named(AudioCodecPreference::auto_));
        QCOMPARE(named(panel.videoCodec()), named(VideoCodecPreference::auto_));
        // The two counted calls come from setAudioCodec and setVideoCodec.
        QCOMPARE(changes, 2); // the container change itself is not reported
    }

    void timestamps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("parsed"); // -1: no value
        QTest::addColumn<QString>("formatted");
        QTest::newRow("zero") << "00:00" << 0ll << "00:00";
        QTest::newRow("minutes") << "1:05" << 65ll << "01:05";
        QTest::newRow("under an hour") << "59:59" << 3599ll << "59:59";
        QTest::newRow("hours") << "1:02:05" << 3725ll << "1:02:05";
        QTest::newRow("ten hours") << "10:00:00" << 36000ll << "10:00:00";
        // Parts above 59 are accepted and carried over when formatted: 1 * 60 + 75 = 135 s, shown
        // as 02:15.
        QTest::newRow("unbounded seconds") << "1:75" << 135ll << "02:15";
        QTest::newRow("unbounded minutes") << "90:00" << 5400ll << "1:30:00";
        QTest::newRow("blanks") << " 1 : 05 " << 65ll << "01:05";
        QTest::newRow("one part") << "65" << -1ll << "";
        QTest::newRow("four parts") << "1:2:3:4" << -1ll << "";
        QTest::newRow("empty") << "" << -1ll << "";
        QTest::newRow("empty part") << "1:" << -1ll << "";
        QTest::newRow("letters") << "a:10" << -1ll << "";
        // This part alone is too large for 64 bits, so it fails before any sum is made.
        QTest::newRow("overflowing part") << "99999999999999999999:00" << -1ll << "";
        // The hours fit into 64 bits, but times 3600 they give 9223372036854777600, just above the
        // largest qint64. The overflow must end in no value, not in a wrapped one.
        QTest::newRow("overflowing sum") << "2562047788015216:00:00" << -1ll << "";
    }
    void timestamps() {
        QFETCH(QString, text);
        QFETCH(qint64, parsed);
        QFETCH(QString, formatted);
        const auto value = parseTimestamp(text);
        // No valid row is negative, so -1 can stand for an empty result.
        QCOMPARE(value ? value->count() : -1, parsed);
        if (value)
            QCOMPARE(formatTimestamp(*value), formatted);
    }

    void timeFieldsCheckAndCommit() {
        int changes = 0;
        ConfigPreferencesPanelState panel(inputs(), [&](const PreferencesOverrides&) { ++changes; });
        // The end field shows the full duration from the start, while the state reports no section
        // until the range is switched on.
        QCOMPARE(panel.endText(), QStringLiteral("1:02:05"));
        QCOMPARE(panel.currentState().sectionStart, std::nullopt);
        panel.setTimeRangeEnabled(true);
        QCOMPARE(panel.currentState().sectionStart, seconds(0));
        QCOMPARE(panel.currentState().sectionEnd, seconds(3725));

        // 62 * 60 + 5 is again 3725 s; finalizing rewrites the typed text in the standard form.
        panel.typeEnd(QStringLiteral("62:05"));
        panel.finalizeEnd();
        QCOMPARE(panel.endText(), QStringLiteral("1:02:05"));
        panel.typeStart(QStringLiteral("1:02:05")); // equal to the end: refused, kept as typed
        QCOMPARE(panel.rangeStart(), seconds(0));
        QCOMPARE(panel.startText(), QStringLiteral("1:02:05"));
        // Leaving the field drops the refused text and shows the last accepted start again.
        panel.finalizeStart();
        QCOMPARE(panel.startText(), QStringLiteral("00:00"));

        // A start refused while after the end is taken once a later end makes it valid.
        panel.typeEnd(QStringLiteral("10:00"));
        // Counted after the end was set to 600 s, so that the next check sees the start alone:
        // 1200 s is past that end and must not be reported.
        const int before = changes;
        panel.typeStart(QStringLiteral("20:00"));
        QCOMPARE(changes, before);
        QCOMPARE(panel.rangeStart(), seconds(0));
        // The new end of 1800 s makes the waiting start of 1200 s valid, and both reach the state
        // without the start being typed again.
        panel.typeEnd(QStringLiteral("30:00"));
        QCOMPARE(panel.currentState().sectionStart, seconds(1200));
        QCOMPARE(panel.currentState().sectionEnd, seconds(1800));

        // Switching off clears the section from the state and folds the group.
        panel.setTimeRangeEnabled(false);
        QCOMPARE(panel.currentState().sectionEnd, std::nullopt);
        QVERIFY(!panel.timeRangeExpanded());
        panel.toggleTimeRangeExpanded();
        QVERIFY(!panel.timeRangeExpanded()); // collapsed while its switch is off
    }

    void sliderAndChaptersTruncate() {
        // 15000 s gives the slider a range that 4321.5 falls within.
        ConfigPreferencesPanelInputs in = inputs(seconds(15000));
        in.videoInfo.chapters = {{QStringLiteral("Intro"), 0.4, 61.9}};
        ConfigPreferencesPanelState panel(in);
        // Fractions are cut, not rounded: 4321.5 becomes 4321 s, which is 3600 + 12 * 60 + 1, or
        // 1:12:01.
        panel.setSliderRange(4321.5, 15000);
        QCOMPARE(panel.rangeStart(), seconds(4321));
        QCOMPARE(panel.startText(), QStringLiteral("1:12:01"));
        // The chapter's 0.4 and 61.9 s become 0 and 61 in the same way.
        panel.selectChapter(0);
        QCOMPARE(panel.rangeStart(), seconds(0));
        QCOMPARE(panel.rangeEnd(), seconds(61));
        panel.selectChapter(5); // no such chapter
        QCOMPARE(panel.rangeEnd(), seconds(61));
    }

    void initialSubtitleSource_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("initial"); // -1 none, 0 false, 1 true
        QTest::addColumn<bool>("includeAuto");
        QTest::addColumn<int>("expected");
        // The wanted "en" matches the ordinary "en-US" track by its primary subtag, and that track
        // goes before the automatic "en".
        QTest::newRow("original wins") << "en" << -1 << true << 0;
        // An explicit request for the automatic track holds even while automatic captions are
        // switched off.
        QTest::newRow("asked for auto") << "en" << 1 << false << 1;
        QTest::newRow("no such language") << "fr" << -1 << true << -1;
        QTest::newRow("auto only, include off") << "de" << -1 << false << -1;
        QTest::newRow("auto only, include on") << "de" << -1 << true << 1;
    }
    void initialSubtitleSource() {
        QFETCH(QString, language);
        QFETCH(int, initial);
        QFETCH(bool, includeAuto);
        QFETCH(int, expected);
        ConfigPreferencesPanelInputs in = inputs();
        // The second language shows that the panel keeps one: the state checked at the end lists
        // the first alone.
        in.settings.subtitlesLanguages = {language, QStringLiteral("xx")};
        in.settings.includeAutoSubs = includeAuto;
        in.videoInfo.availableSubtitles = {track(QStringLiteral("en-US"))};
        in.videoInfo.availableAutoSubtitles = {track(QStringLiteral("en"), true), track(QStringLiteral("de"), true)};
        // Left unset for -1, so the panel has to choose the source itself.
        if (initial >= 0)
            in.initialSubtitleIsAutoGenerated = initial == 1;
        ConfigPreferencesPanelState panel(in);
        const auto source = panel.subtitleIsAutoGenerated();
        QCOMPARE(source ? int(*source) : -1, expected);
        // The language stays in the state even in the rows where no source was found for it.
        QCOMPARE(panel.currentState().subtitlesLanguages, QStringList{language});
    }

    void trackSelection() {
        ConfigPreferencesPanelInputs in = inputs();
        in.settings.subtitlesEnabled = true;
        // Emptied so that the selection starts from nothing, whatever the settings hold by
        // default.
        in.settings.subtitlesLanguages = {};
        ConfigPreferencesPanelState panel(in);
        // Matching is loose on a missing region but not on a different one: "en-US" also marks
        // "en", but not "en-GB". An automatic "en" is another source and stays unmarked.
        panel.setSubtitleTrackSelected(track(QStringLiteral("en-US")), true);
        QVERIFY(panel.isSubtitleTrackSelected(track(QStringLiteral("en"))));
        QVERIFY(!panel.isSubtitleTrackSelected(track(QStringLiteral("en-GB"))));
        QVERIFY(!panel.isSubtitleTrackSelected(track(QStringLiteral("en"), true)));
        // Dropping the last track must clear the source flag too, or it would describe a track
        // that is no longer chosen.
        panel.setSubtitleTrackSelected(track(QStringLiteral("en-US")), false);
        QVERIFY(panel.currentState().subtitlesLanguages.isEmpty());
        QCOMPARE(panel.subtitleIsAutoGenerated(), std::nullopt);

        panel.setSubtitleOnly(true);
        QVERIFY(panel.currentState().subtitleOnly);
        // Subtitle-only makes no sense without subtitles, so switching them off resets it.
        panel.setSubtitlesEnabled(false);
        QVERIFY(!panel.currentState().subtitleOnly);
    }

    void includeAutoOffDropsTranslatedCaption() {
        ConfigPreferencesPanelInputs in = inputs();
        in.settings.includeAutoSubs = true;
        in.videoInfo.availableAutoSubtitles = {track(QStringLiteral("en-orig"), true), track(QStringLiteral("fr"), true)};
        ConfigPreferencesPanelState panel(in);
        // Of the two automatic tracks "fr" counts as translated; "en-orig" is the spoken
        // language's own caption.
        QCOMPARE(translatedAutoSubtitles(in.videoInfo.availableAutoSubtitles).size(), 1);
        panel.setSubtitleTrackSelected(track(QStringLiteral("fr"), true), true);
        panel.setIncludeAutoSubs(false);
        QVERIFY(panel.currentState().subtitlesLanguages.isEmpty());

        // The untranslated caption outlives the switch: the language stays chosen, and
        // includeAutoSubs is still reported as on because that track is automatic.
        panel.setIncludeAutoSubs(true);
        panel.setSubtitleTrackSelected(track(QStringLiteral("en-orig"), true), true);
        panel.setIncludeAutoSubs(false);
        const PreferencesOverrides o = panel.currentState();
        QCOMPARE(o.subtitlesLanguages, QStringList{QStringLiteral("en-orig")});
        QVERIFY(o.includeAutoSubs);
    }

    void collapsedGroups() {
        // The list holds 2 + 16 + 2 = 20 tracks, with the selected ones last so that their move to
        // the front shows.
        QList<SubtitleTrackInfo> twenty;
        twenty << track(QStringLiteral("af")) << track(QStringLiteral("bg"));
        for (int i = 0; i < 16; ++i)
            twenty << track(QStringLiteral("x%1").arg(i));
        twenty << track(QStringLiteral("en")) << track(QStringLiteral("en-US"));
        const auto selected = [](const SubtitleTrackInfo& t) { return t.lang.startsWith(QStringLiteral("en")); };
        const SubtitleGroupChips collapsed = subtitleGroupChips(twenty, false, selected);
        QVERIFY(collapsed.collapsible);
        // 14 chips are shown and 20 - 14 = 6 hidden; selected tracks lead, and the others follow
        // in list order.
        QCOMPARE(collapsed.shown.size(), 14);
        QCOMPARE(collapsed.shown[0].lang, QStringLiteral("en"));
        QCOMPARE(collapsed.shown[1].lang, QStringLiteral("en-US"));
        QCOMPARE(collapsed.shown[2].lang, QStringLiteral("af"));
        QCOMPARE(collapsed.hiddenCount, 6);
        QCOMPARE(subtitleGroupChips(twenty, true, selected).shown, twenty);
        // Exactly 14 tracks fit, so there is nothing to fold.
        QVERIFY(!subtitleGroupChips(twenty.mid(0, 14), false, selected).collapsible);
    }

    void audioTrack_data() {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("sourceDefault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact code") << "es" << false << "es";
        // The code is compared with its case, so "EN" misses the "en" track and the display
        // language decides.
        QTest::newRow("capitals fall to the display language") << "EN" << false << "de";
        QTest::newRow("source default ignores the display language") << "EN" << true << "en";
    }
    void audioTrack() {
        QFETCH(QString, preferred);
        QFETCH(bool, sourceDefault);
        QFETCH(QString, expected);
        ConfigPreferencesPanelInputs in = inputs();
        in.videoInfo.availableAudioTracks = {{QStringLiteral("en"), true}, {QStringLiteral("es"), false},
                                             {QStringLiteral("de-DE"), false}};
        in.preferredAudioLanguage = preferred;
        in.useSourceDefaultAudio = sourceDefault;
        in.displayLanguage = QStringLiteral("de");
        ConfigPreferencesPanelState panel(in);
        // The display language "de" is met by the "de-DE" track, and the state reports the track's
        // own code.
        QCOMPARE(panel.currentState().audioLanguage, expected == QStringLiteral("de") ? QStringLiteral("de-DE") : expected);

        // Same tracks: the user's choice stays; other tracks: resolved again.
        panel.setAudioLanguage(QStringLiteral("es"));
        panel.rebuild(in);
        QCOMPARE(panel.audioLanguage(), QStringLiteral("es"));
        // Without tracks the earlier choice has nothing to refer to and must be dropped.
        in.videoInfo.availableAudioTracks = {};
        panel.rebuild(in);
        QCOMPARE(panel.audioLanguage(), std::nullopt);
    }
};

KORVEL_TEST_CLASS(PreferencesPanelTest);
#include "tst_preferences_panel.moc"
