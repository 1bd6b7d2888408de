#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/presentation/settings_notifier.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcorofuture.h>

using namespace korvel;
using namespace korvel::test;
namespace K = Settings;

namespace {
struct NotifierFixture {
    QTemporaryDir downloads;
    DatasourceFixture data;
    KorvelBrand brand;
    std::shared_ptr<SettingsRepositoryImpl> repository;
    QList<std::optional<QString>> appliedProxies;
    std::unique_ptr<SettingsNotifier> notifier;

    explicit NotifierFixture(PreferenceEntries initial = {})
        : data(std::move(initial))
        , repository(std::make_shared<SettingsRepositoryImpl>(data.datasource, brand)) {
        const QString folder = downloads.path();
        notifier = std::make_unique<SettingsNotifier>(
            repository, [folder] { return folder; },
            [this](const std::optional<QString>& proxy) { appliedProxies.append(proxy); });
        QFuture<void> loaded = notifier->initialized();
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
    }
    const SettingsState& state() const { return notifier->state(); }
    PreferenceStore& store() { return data.store(); }
    MemoryPreferenceBackend& backend() { return *data.memory.backend; }
};

} // namespace

class SettingsNotifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchResolvesAndStoresTheDownloadFolder() {
        NotifierFixture f;
        QCOMPARE(f.state().downloadPath, f.downloads.path());
        QCOMPARE(f.store().getString(K::downloadPath), f.downloads.path());
        QVERIFY(f.state().videoCodecPreference == VideoCodecPreference::h264);
        QCOMPARE(f.notifier->savedMarker(), 0);
        QCOMPARE(f.notifier->saveFailedMarker(), 0);
    }

    void refusedToggleIsTakenBack() {
        NotifierFixture f;
        f.backend().setRefuseWrites(true);
        QSignalSpy changes(f.notifier.get(), &StateNotifierBase::stateChanged);
        QCoro::waitFor(f.notifier->toggleForceRemux());
        QCOMPARE(changes.size(), 2);
        QVERIFY(!f.state().forceRemux);
        QVERIFY(!f.store().containsKey(K::forceRemux));
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
        QCOMPARE(f.notifier->savedMarker(), 0);
    }

    void quickTogglesFirstRefusedSecondAccepted() {
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        auto first = f.notifier->toggleEmbedChapters();
        auto second = f.notifier->toggleEmbedChapters();
        QVERIFY(f.state().embedChapters);
        f.backend().answer(0, false);
        settle();
        f.backend().answer(0, true);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QVERIFY(f.state().embedChapters);
        QCOMPARE(f.store().getBool(K::embedChapters), true);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
        QCOMPARE(f.notifier->savedMarker(), 1);
    }

    void boundsAndClamps() {
        NotifierFixture f;
        for (const int ignored : {0, 11})
            QCoro::waitFor(f.notifier->updateMaxConcurrentDownloads(ignored));
        QCoro::waitFor(f.notifier->updateSocketTimeout(121));
        QCoro::waitFor(f.notifier->updateHttpChunkSizeMb(51));
        QVERIFY(!f.store().containsKey(K::maxConcurrentDownloads));
        QCOMPARE(f.notifier->savedMarker(), 0);
        QCoro::waitFor(f.notifier->updateMaxConcurrentDownloads(10));
        QCoro::waitFor(f.notifier->updateQuietHoursStart(2000));
        QCoro::waitFor(f.notifier->updateQuietHoursBandwidthKbps(10));
        QCOMPARE(f.store().getInt(K::maxConcurrentDownloads), 10);
        QCOMPARE(f.store().getInt(K::quietHoursStart), 1439);
        QCOMPARE(f.state().quietHoursBandwidthKbps, 64);
        const int saves = f.backend().saves();
        QCoro::waitFor(f.notifier->updateAutoClipboardDetection(true));
        QCOMPARE(f.backend().saves(), saves);
    }

    void proxyUpdates() {
        NotifierFixture f;
        QCoro::waitFor(f.notifier->updateProxyUrl(QStringLiteral("http://u:pw@proxy:8080")));
        QCOMPARE(f.state().proxyUrl, QStringLiteral("http://u:pw@proxy:8080"));
        QCOMPARE(f.appliedProxies.last(), QStringLiteral("http://u:pw@proxy:8080"));
        QCoro::waitFor(f.notifier->updateProxyUrl(QStringLiteral("not a proxy")));
        QCOMPARE(f.state().proxyUrl, QStringLiteral("http://u:pw@proxy:8080"));
        QCoro::waitFor(f.notifier->updateProxyUrl(QStringLiteral("   ")));
        QCOMPARE(f.state().proxyUrl, std::nullopt);
        QCOMPARE(f.appliedProxies.last(), std::nullopt);
        QVERIFY(!f.store().containsKey(K::proxyUrl));
        QCoro::waitFor(f.notifier->updateProxyList(
            {QString(), QStringLiteral(" http://a:1 "), QStringLiteral("http://b:2")}));
        QCOMPARE(f.state().proxyList,
                 QStringList({QStringLiteral("http://a:1"), QStringLiteral("http://b:2")}));
        QCoro::waitFor(f.notifier->updateProxyList({QStringLiteral("http://c:3"), QStringLiteral("bad")}));
        QCOMPARE(f.state().proxyList.size(), 2);
    }

    void refusedDefaultSelectionIsWrittenBack() {
        NotifierFixture f;
        const PortableQualityTarget target720{.fileType = DownloadFileType::video, .targetHeight = 720};
        QCoro::waitFor(f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::video, DownloadQualityIntent::specific, target720));
        f.backend().refuseWritesOfKey(K::defaultDownloadQualityTarget);
        QCoro::waitFor(f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::audio, DownloadQualityIntent::bestAvailable, std::nullopt));
        QCOMPARE(f.store().getString(K::defaultDownloadFileType), QStringLiteral("video"));
        QCOMPARE(f.store().getString(K::defaultDownloadQualityIntent), QStringLiteral("specific"));
        QVERIFY(f.state().defaultDownloadFileType == DownloadFileType::video);
        QVERIFY(f.state().defaultDownloadQualityTarget == target720);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
    }

    void defaultSelectionsRunOneAfterAnother() {
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        auto first = f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::audio, DownloadQualityIntent::bestAvailable, std::nullopt);
        auto second = f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::image, DownloadQualityIntent::recommended, std::nullopt);
        // Only the first call's first write has started.
        QCOMPARE(f.backend().heldWrites(), 1);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(f.store().getString(K::defaultDownloadFileType), QStringLiteral("image"));
        QCOMPARE(f.notifier->savedMarker(), 2);
    }

    void minimizeToTrayShowsOnlyAcceptedValues() {
        NotifierFixture f;
        f.backend().setRefuseWrites(true);
        QSignalSpy changes(f.notifier.get(), &StateNotifierBase::stateChanged);
        QCoro::waitFor(f.notifier->setMinimizeToTray(false));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
    }

    void resetRefusedShowsWhatIsStored() {
        NotifierFixture f({{K::maxRetries, whole(7)}, {K::forceRemux, flag(true)}});
        QCOMPARE(f.state().maxRetries, 7);
        f.backend().refuseWritesOfKey(K::maxRetries);
        const auto error = failureOf(f.notifier->resetToDefaults());
        QVERIFY(failsWith<AppException>(error));
        QCOMPARE(f.state().maxRetries, 7);
        QVERIFY(!f.state().forceRemux);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
        QCoro::waitFor(f.notifier->resetToDefaults());
        QCOMPARE(f.state().maxRetries, 5);
        QCOMPARE(f.state().downloadPath, f.downloads.path());
        QCOMPARE(f.appliedProxies.last(), std::nullopt);
    }

    void disposedNotifierIgnoresLateAnswers() {
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        auto pending = f.notifier->toggleSubtitles();
        f.notifier->dispose();
        f.backend().answer(0, false);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(pending));
        QVERIFY(f.state().subtitlesEnabled);
        QCOMPARE(f.notifier->saveFailedMarker(), 0);
    }

    void notifierDestroyedWhileASaveIsInFlight() {
        NotifierFixture f;
        // The notifier is the repository's last owner: the save in flight
        // must keep it until the store has answered.
        f.repository.reset();
        f.backend().setHoldWrites(true);
        auto refused = f.notifier->toggleSubtitles();
        auto proxy = f.notifier->updateProxyUrl(QStringLiteral("http://proxy:8080"));
        f.notifier.reset();
        f.backend().answer(0, false);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(refused));
        QCoro::waitFor(std::move(proxy));
        QVERIFY(!f.store().containsKey(K::subtitlesEnabled));
        QCOMPARE(f.store().getString(K::proxyUrl), QStringLiteral("http://proxy:8080"));
        QVERIFY(f.appliedProxies.isEmpty());
    }

    void unchangedStateIsNotPublished() {
        NotifierFixture f;
        QSignalSpy changes(f.notifier.get(), &StateNotifierBase::stateChanged);
        QCoro::waitFor(f.notifier->updateMaxRetries(f.state().maxRetries));
        QCOMPARE(changes.size(), 0);
        QCoro::waitFor(f.notifier->updateMaxRetries(7));
        QCOMPARE(changes.size(), 1);
    }

    void geoBypassCountryEmptyRemovesTheKey() {
        NotifierFixture f({{K::geoBypassCountry, text("DE")}});
        QCoro::waitFor(f.notifier->updateGeoBypassCountry(QString()));
        QCOMPARE(f.state().geoBypassCountry, QString());
        QVERIFY(!f.store().containsKey(K::geoBypassCountry));
    }
};

KORVEL_TEST_CLASS(SettingsNotifierTest);

#include "tst_settings_notifier.moc"
