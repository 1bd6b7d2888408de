/*
 * Checks what download defaults a browser handoff gets from a format preset, the stored settings
 * and what is known of the video. Each test builds its inputs as plain values, calls the static
 * resolve once and compares fields of the result, so no test depends on another or on an order.
 * The first two settle who decides a value, the preset or the settings. The data-driven last one
 * follows a preset that asks for a German subtitle through the ways that request can end.
 */
#include "features/download_submission/domain/browser_preset_download_defaults.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

FormatPresetExtended prefersGerman(SubtitleTrackFallback fallback) {
    FormatPresetExtended preset;
    preset.subtitlesEnabled = true;
    preset.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
    // The padding makes the subtitle rows depend on trimming too: this has to match a listed "de"
    // and come back as "de".
    preset.preferredSubtitleLanguage = u" de "_s;
    preset.subtitleTrackFallback = fallback;
    return preset;
}

} // namespace

class BrowserPresetDownloadDefaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The preset's own choices win over the settings'; an "auto" one leaves
    // the setting.
    void thePresetsChoicesWin() {
        SettingsState settings;
        settings.videoCodecPreference = VideoCodecPreference::h264;
        settings.embedThumbnail = true;
        FormatPresetExtended preset;
        // The settings above say h264 and true, so vp9 and false in the result can come from
        // nowhere but the preset.
        preset.videoCodec = u"vp9"_s;
        preset.embedThumbnail = false;
        preset.saveLocation = u"  /media/clips "_s;
        const BrowserDownloadDefaults defaults = BrowserPresetDownloadDefaults::resolve(preset, settings);
        QVERIFY(defaults.videoCodec == VideoCodecPreference::vp9);
        // The preset's audio codec was never set, so the settings' own value has to show through.
        QVERIFY(defaults.audioCodec == settings.audioCodecPreference);
        QVERIFY(!defaults.downloadOptions.embedThumbnail);
        QCOMPARE(defaults.saveLocation, std::optional(u"/media/clips"_s));
        QVERIFY(!defaults.needsSubtitleInventory);
    }

    // A handoff fetches through the settings' proxy and region, with neither
    // their archive and filters nor their pace.
    void theFetchTakesOnlyTheRouteFromTheSettings() {
        SettingsState settings;
        settings.proxyUrl = u"http://127.0.0.1:3128"_s;
        settings.geoBypass = true;
        settings.geoBypassCountry = u"FR"_s;
        settings.archiveEnabled = true;
        settings.dateAfter = u"20240101"_s;
        settings.socketTimeout = 5;
        settings.forceRemux = true;
        // With an empty preset, whatever the options hold was taken from the settings or is a
        // default. forceRemux belongs to neither route nor pace and is carried over as well.
        const DownloadOptions options = BrowserPresetDownloadDefaults::resolve({}, settings).downloadOptions;
        QVERIFY(options.forceRemux);
        QCOMPARE(options.proxyUrl, settings.proxyUrl);
        QVERIFY(options.geoBypass);
        QCOMPARE(options.geoBypassCountry, settings.geoBypassCountry);
        QVERIFY(!options.archiveEnabled);
        QCOMPARE(options.dateAfter, std::nullopt);
        // Compared with a fresh DownloadOptions, so the check follows a change of the default. It
        // proves something as long as that default is not 5.
        QCOMPARE(options.socketTimeout, DownloadOptions{}.socketTimeout);
    }

    // Where the subtitle is settled: yt-dlp in its own pass, the page's
    // list when there is one, else the list is needed first; audio has none.
    void thePreferredSubtitle_data() {
        QTest::addColumn<bool>("singlePass");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("needsInventory");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<bool>("required");
        QTest::newRow("yt-dlp's pass") << true << false << QStringList() << false << false << true;
        QTest::newRow("no list yet") << false << false << QStringList() << true << false << false;
        QTest::newRow("listed") << false << false << QStringList{u"de"_s} << false << false << false;
        // The list is there but holds just "fr". With the block fallback the German request is
        // reported unavailable, and no inventory is asked for again.
        QTest::newRow("not listed") << false << false << QStringList{u"fr"_s} << false << true << false;
        QTest::newRow("audio") << false << true << QStringList() << false << false << false;
    }
    void thePreferredSubtitle() {
        QFETCH(bool, singlePass);
        QFETCH(bool, audio);
        QFETCH(QStringList, listed);
        QFETCH(bool, needsInventory);
        QFETCH(bool, unavailable);
        QFETCH(bool, required);
        BrowserPresetDownloadDefaults::Options options;
        options.mediaAllowsSubtitles = !audio;
        options.resolveSubtitlesInSingleYtDlpPass = singlePass;
        // An empty list leaves videoInfo unset, which means that nothing is known yet. A video
        // known to have no subtitles would need a videoInfo with an empty list, and these rows do
        // not cover it.
        if (!listed.isEmpty()) {
            options.videoInfo = VideoInfo{};
            for (const QString& language : std::as_const(listed))
                options.videoInfo->availableSubtitles << SubtitleTrackInfo{.lang = language};
        }
        const BrowserDownloadDefaults defaults =
            BrowserPresetDownloadDefaults::resolve(prefersGerman(SubtitleTrackFallback::block), SettingsState{}, options);
        QCOMPARE(defaults.needsSubtitleInventory, needsInventory);
        QCOMPARE(defaults.preferredSubtitleUnavailable, unavailable);
        QCOMPARE(defaults.requireSubtitles, required);
        // The preset enables subtitles in every row, so the audio row shows the kind of media
        // overruling it.
        QCOMPARE(defaults.subtitlesEnabled, !audio);
        // The languages are settled where subtitles apply and the choice is neither pending nor
        // failed. That leaves the single pass and the "listed" row.
        if (!audio && !needsInventory && !unavailable)
            QCOMPARE(defaults.subtitlesLanguages, QStringList{u"de"_s});
    }
};

KORVEL_TEST_CLASS(BrowserPresetDownloadDefaultsTest);
#include "tst_browser_preset_download_defaults.moc"
