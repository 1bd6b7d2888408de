/*
 * Builds retry plans for one fixed row and checks that each plan follows the settings as they
 * stand when it is built. LauncherSettings ties in-memory preferences and a cookie source without
 * cookies to a container, and the plan builder draws its sources from that container. Both tests
 * create the builder first, change settings through the preferences or the SettingsStore, then use
 * the same builder again. The proxy rotation moves on between builds, so the order of calls
 * matters there.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_invalidator.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"
#include "features/download_runtime/wiring/download_launcher_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// No cookie file and no browser for any row.
class NoPlanCookies final : public DownloadPlanCookies {
public:
    QCoro::Task<CookieLease> cookiesFileForUrl(QString) const override { co_return CookieLease(); }
    std::optional<QString> cookiesFromBrowser() const override { return std::nullopt; }
};

// The same row goes into each plan, so a difference between two plans comes from the settings and
// not from the download.
DownloadEntity videoRow() {
    DownloadEntity row;
    row.id = 7;
    row.url = QStringLiteral("https://media.example.org/v/1");
    row.filename = QStringLiteral("Clip.mp4");
    row.downloadMethod = DownloadMethod::ytdlp;
    row.qualityLabel = QStringLiteral("720p");
    return row;
}

// The settings of a process with stored preferences and no screen built.
struct LauncherSettings {
    // Must stay above `container`: members are initialised in order of declaration, and the
    // container's overrides read preferences.store.
    MemoryStore preferences = makeMemoryStore();
    ProviderContainer container{{
        sharedPreferencesProvider.overrideWithShared(preferences.store),
        downloadPlanCookiesProvider.overrideWithShared(std::make_shared<NoPlanCookies>()),
    }};

    DownloadStartPlanBuilder plans() { return DownloadStartPlanBuilder(downloadPlanSources(container, nullptr)); }
    std::shared_ptr<SettingsStore> store() { return container.readShared(settingsStoreProvider); }
};

} // namespace

class DownloadLauncherProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A settings import brings a new active preset: a restarted row takes its
    // subtitle and embed options from the preset in place at its start.
    void aRestartTakesThePresetInPlaceNow() {
        LauncherSettings fixture;
        const DownloadStartPlanBuilder plans = fixture.plans();
        const std::optional<RetryDownloadPlan> first = waitTask(plans.buildRetryPlanFromSettings(videoRow()));
        // The starting point with nothing stored: thumbnail embedded, subtitles off. The imported
        // preset reverses both values, so a plan built from the old preset would fail both checks
        // at the end.
        QVERIFY(first && first->downloadOptions.embedThumbnail && !first->subtitlesEnabled);

        // Imitates an import by writing the preset straight to the preferences, past the
        // SettingsStore. The store takes it up only through the reread below.
        QVERIFY(waitTask(fixture.preferences.store->setString(
            Settings::currentConfig,
            QStringLiteral(R"({"name":"Imported","subtitlesEnabled":true,"embedThumbnail":false})"))));
        // The spy has to be connected before the reread. QSignalSpy::wait() counts only signals
        // that arrive while it waits, so this relies on the store refilling from the event loop
        // and not inside the rereadImportedPresets() call.
        QSignalSpy refilled(fixture.store().get(), &SettingsStore::activePresetChanged);
        rereadImportedPresets(ProviderInvalidator(fixture.container));
        QVERIFY(refilled.wait());
        const std::optional<RetryDownloadPlan> after = waitTask(plans.buildRetryPlanFromSettings(videoRow()));
        QVERIFY(after);
        QVERIFY(after->subtitlesEnabled);
        QVERIFY(!after->downloadOptions.embedThumbnail);
    }

    // Each start takes the next proxy of the rotation the settings hold then,
    // and the single proxy once the rotation is emptied.
    void eachStartTakesTheNextProxy() {
        LauncherSettings fixture;
        const DownloadStartPlanBuilder plans = fixture.plans();
        // A missing plan is turned into the text "no plan", because a plain nullopt would look the
        // same as a plan that uses no proxy.
        const auto proxyOfNextStart = [&plans] {
            const std::optional<RetryDownloadPlan> plan = waitTask(plans.buildRetryPlanFromSettings(videoRow()));
            return plan ? plan->downloadOptions.proxyUrl : std::optional<QString>(QStringLiteral("no plan"));
        };
        // With no proxies set, this start does not use up a turn: the first start after the list
        // is filled still gets its first entry.
        QCOMPARE(proxyOfNextStart(), std::optional<QString>());

        SettingsState settings = fixture.store()->settings();
        // The single proxy is set together with the list to show that the list goes first. With
        // two entries the starts get 3128, 3129 and then 3128 again, as the rotation wraps around.
        settings.proxyList = {QStringLiteral("http://127.0.0.1:3128"), QStringLiteral("http://127.0.0.1:3129")};
        settings.proxyUrl = QStringLiteral("http://127.0.0.1:8080");
        fixture.store()->setSettings(settings);
        QCOMPARE(proxyOfNextStart(), std::optional<QString>(QStringLiteral("http://127.0.0.1:3128")));
        QCOMPARE(proxyOfNextStart(), std::optional<QString>(QStringLiteral("http://127.0.0.1:3129")));
        QCOMPARE(proxyOfNextStart(), std::optional<QString>(QStringLiteral("http://127.0.0.1:3128")));

        // Only the list is emptied. The local copy still carries proxyUrl, so the next start falls
        // back to port 8080.
        settings.proxyList.clear();
        fixture.store()->setSettings(settings);
        QCOMPARE(proxyOfNextStart(), std::optional<QString>(QStringLiteral("http://127.0.0.1:8080")));
    }
};

KORVEL_TEST_CLASS(DownloadLauncherProvidersTest);
#include "tst_download_launcher_providers.moc"
