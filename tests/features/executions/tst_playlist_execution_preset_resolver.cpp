/*
 * Checks which preset an item is downloaded with: its own, then the entry for its video in the
 * session's map, then the session's default. The table also separates faults that pass the choice
 * on to the next source from faults that end it with an error. Each row builds an item and a
 * session from JSON texts and compares the chosen resolution or the error's text.
 */
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playlists/domain/playlist_execution_item.h"
#include "features/executions/domain/playlist_execution_preset_resolver.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class PlaylistExecutionPresetResolverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFirstUsablePolicyWins_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("byVideo");
        QTest::addColumn<QString>("fallback");
        // The resolution chosen, or the error's text.
        QTest::addColumn<QString>("outcome");
        // The map is keyed by video id, and the item under test has the id v1.
        const QString byVideo720 = QStringLiteral("{\"v1\": {\"maxResolution\": 720}}");
        const QString default480 = QStringLiteral("{\"maxResolution\": 480}");
        QTest::newRow("the item's own") << "{\"maxResolution\": 1080}" << byVideo720 << default480 << "1080";
        QTest::newRow("a blank own one uses the video's entry") << "   " << byVideo720 << default480 << "720";
        QTest::newRow("an entry without a resolution uses the default")
            << "" << "{\"v1\": {\"videoCodec\": \"vp9\"}}" << default480 << "480";
        QTest::newRow("another video's entry is not this one's") << "" << "{\"v2\": {\"maxResolution\": 720}}"
                                                                  << default480 << "480";
        QTest::newRow("TikTok options give their advanced preset")
            << "" << "{\"v1\": {\"kind\": \"tiktok_outputs\", \"advancedPreset\": {\"maxResolution\": 360}}}"
            << default480 << "360";
        QTest::newRow("TikTok options without one use the default")
            << "" << "{\"v1\": {\"kind\": \"tiktok_outputs\"}}" << default480 << "480";
        // An unusable map is passed over, whereas an unusable preset of the item's own fails, even
        // with a good entry and default behind it.
        QTest::newRow("a broken per-video map uses the default") << "" << "{\"v1\": " << default480 << "480";
        QTest::newRow("an own preset without a resolution fails")
            << "{\"maxResolution\": \"high\"}" << byVideo720 << default480
            << "Preset policy is missing a numeric maxResolution";
        // The default is the last source, so a fault in it has nothing to fall back on.
        QTest::newRow("a default that is no object fails")
            << "" << "" << "[480]" << "Preset policy must be a JSON object";
        QTest::newRow("own TikTok options without their preset fail")
            << "{\"kind\": \"tiktok_outputs\"}" << "" << default480
            << "TikTok download options are missing advancedPreset";
    }
    void theFirstUsablePolicyWins()
    {
        QFETCH(QString, requested);
        QFETCH(QString, byVideo);
        QFETCH(QString, fallback);
        QFETCH(QString, outcome);
        PlaylistExecutionItem item;
        item.videoId = QStringLiteral("v1");
        // An empty column leaves the field unset; the row with spaces is the one that tests a
        // blank text.
        if (!requested.isEmpty())
            item.requestedPresetJson = requested;
        PlaylistExecutionSession session;
        if (!byVideo.isEmpty())
            session.presetByVideoIdJson = byVideo;
        session.defaultPresetJson = fallback;
        QString got;
        try {
            // Number and error text go into one string, so a single column can expect either.
            // Exceptions other than FormatError are not caught and fail the test.
            got = QString::number(PlaylistExecutionPresetResolver::resolve(item, session).maxResolution);
        } catch (const FormatError& e) {
            got = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, outcome);
    }

    // The entry has a usable resolution of 720, so it is the one chosen. A wrong type in another
    // of its fields then throws and does not fall back to the default's 480.
    void aFieldOfTheWrongTypeInAnEntryReachesTheCaller()
    {
        PlaylistExecutionItem item;
        item.videoId = QStringLiteral("v1");
        PlaylistExecutionSession session;
        session.presetByVideoIdJson = QStringLiteral("{\"v1\": {\"maxResolution\": 720, \"audioOnly\": \"yes\"}}");
        session.defaultPresetJson = QStringLiteral("{\"maxResolution\": 480}");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PlaylistExecutionPresetResolver::resolve(item, session));
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionPresetResolverTest);
#include "tst_playlist_execution_preset_resolver.moc"
