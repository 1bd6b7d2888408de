#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/data/stored_download_settings.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_store.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// The keys and their store as each test's container gives them.
const Provider<SettingsLocalDatasource> testKeysProvider(
    QStringLiteral("testKeysProvider"), [](ProviderRef&) -> std::shared_ptr<SettingsLocalDatasource> {
        throw std::logic_error("the test gives the keys");
    });
const Provider<PreferenceStore> testPreferencesProvider(
    QStringLiteral("testPreferencesProvider"), [](ProviderRef&) -> std::shared_ptr<PreferenceStore> {
        throw std::logic_error("the test gives the preference store");
    });

class NoScreenWrites final : public SettingsScreenWrites {
public:
    QCoro::Task<void> savePlatformPreference(PlatformQualityPreference) override { co_return; }
    QCoro::Task<bool> saveDownloadFolder(QString) override { co_return false; }
};

PlatformQualityPreference choiceOf(VideoPlatform platform, const QString& quality) {
    PlatformQualityPreference choice;
    choice.platform = platform;
    choice.qualityText = quality;
    choice.savedAt = QDateTime::currentDateTime();
    return choice;
}

} // namespace

class StoredDownloadSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The quality fallback switch and the platform choices are read from
    // their keys at each ask: a key written after the settings were made is
    // what the next download reads.
    void theKeysAreReadWhenAsked() {
        DatasourceFixture fixture;
        ProviderContainer container({
            testKeysProvider.overrideWithShared(fixture.datasource),
            testPreferencesProvider.overrideWithShared(fixture.memory.store),
        });
        const StoredDownloadSettings settings(
            DownloadSettingsStorage{std::make_shared<SettingsStore>(), CurrentValue(container, testKeysProvider),
                                    CurrentValue(container, testPreferencesProvider),
                                    std::make_shared<ManualClock>()},
            std::make_shared<NoScreenWrites>());
        QVERIFY(settings.qualityFallbackEnabled());
        QVERIFY(!settings.platformPreference(VideoPlatform::youtube));

        QVERIFY(QCoro::waitFor(fixture.datasource->save(Settings::qualityFallbackEnabled, false)));
        QVERIFY(QCoro::waitFor(fixture.datasource->savePlatformPreference(
            VideoPlatform::vimeo, choiceOf(VideoPlatform::vimeo, QStringLiteral("480p")))));
        QVERIFY(!settings.qualityFallbackEnabled());
        const std::optional<PlatformQualityPreference> vimeo = settings.platformPreference(VideoPlatform::vimeo);
        QVERIFY(vimeo);
        QCOMPARE(vimeo->qualityText, QStringLiteral("480p"));
        QVERIFY(!settings.platformPreference(VideoPlatform::youtube));
    }
};

KORVEL_TEST_CLASS(StoredDownloadSettingsTest);
#include "tst_stored_download_settings.moc"
