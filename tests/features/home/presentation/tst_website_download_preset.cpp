/*
 * Checks how the quality carried by a website link changes the active download preset. One
 * data-driven test builds an active state, parses the row's quality text, and passes both to
 * websiteDownloadPresetOverride. The rows cover three outcomes: no override at all, a replacement
 * preset, and the user's own preset kept with manual mode turned on. The checks narrow in that
 * order, and each outcome returns before the checks that do not apply to it.
 */
#include "features/home/presentation/website_download_preset.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// The starting preset is built in, tied to one platform and capped at 720, so a replacement that
// merely copied it would fail the later checks. With audioOnly it also carries opus as codec and
// container, which a video quality has to undo.
ActivePresetState activeState(bool audioOnly)
{
    FormatPresetExtended preset;
    preset.id = QStringLiteral("mine");
    preset.name = QStringLiteral("Mine");
    preset.isBuiltIn = true;
    preset.platformScope = QStringLiteral("youtube");
    preset.maxResolution = 720;
    preset.audioOnly = audioOnly;
    if (audioOnly) {
        preset.audioCodec = QStringLiteral("opus");
        preset.containerFormat = QStringLiteral("opus");
    }
    ActivePresetState state;
    state.activePresetId = preset.id;
    state.activePreset = preset;
    state.currentConfig = preset;
    return state;
}

} // namespace

// The preset a website link's quality asks for.
class WebsiteDownloadPresetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qualityShapesThePreset_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("overridden");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxResolution");
        QTest::addColumn<bool>("manual");
        // No override is expected here, so the name, resolution and manual columns are fillers
        // that are not compared.
        QTest::newRow("no quality keeps the preset") << QString() << false << false << QString() << 0 << false;
        QTest::newRow("1080") << QStringLiteral("1080") << false << true << QStringLiteral("1080p") << 1080 << false;
        // The expected 0 differs from the preset's own 720, so this row shows that the old cap is
        // dropped.
        QTest::newRow("best") << QStringLiteral("best") << false << true << QStringLiteral("best") << 0 << false;
        QTest::newRow("audio preset becomes video") << QStringLiteral("720p") << true << true << QStringLiteral("720p")
                                                    << 720 << false;
        // Text that is no quality still gives an override, but one that keeps the name Mine and
        // the 720 cap and only turns manual mode on.
        QTest::newRow("unreadable asks by hand") << QStringLiteral("sharpest please") << false << true
                                                 << QStringLiteral("Mine") << 720 << true;
    }
    void qualityShapesThePreset()
    {
        QFETCH(QString, quality);
        QFETCH(bool, audioOnly);
        QFETCH(bool, overridden);
        QFETCH(QString, name);
        QFETCH(int, maxResolution);
        QFETCH(bool, manual);
        const ActivePresetState active = activeState(audioOnly);
        // An empty cell stands for a link without a quality and is turned into nullopt before
        // parsing.
        const auto result = websiteDownloadPresetOverride(
            active, WebsiteDownloadQuality::parse(quality.isEmpty() ? std::nullopt : std::optional(quality)));
        QCOMPARE(result.has_value(), overridden);
        if (!result)
            return;
        QCOMPARE(result->currentConfig.name, name);
        QCOMPARE(result->currentConfig.maxResolution, maxResolution);
        QCOMPARE(result->useManualMode, manual);
        // In manual mode the preset keeps its own id, so the checks below for the replacement's id
        // and cleared fields would not hold.
        if (manual) {
            QCOMPARE(result->activePresetId, QStringLiteral("mine"));
            return;
        }
        QCOMPARE(result->activePresetId, QStringLiteral("website_download_quality"));
        QCOMPARE(result->currentConfig.id, QStringLiteral("website_download_quality"));
        QVERIFY(!result->currentConfig.isBuiltIn);
        QVERIFY(!result->currentConfig.platformScope);
        QVERIFY(!result->currentConfig.audioOnly);
        QCOMPARE(result->currentConfig.containerFormat, QStringLiteral("mp4"));
        QCOMPARE(result->currentConfig.audioCodec, QStringLiteral("auto"));
    }
};

KORVEL_TEST_CLASS(WebsiteDownloadPresetTest);
#include "tst_website_download_preset.moc"
