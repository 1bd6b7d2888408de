/*
 * Tests the update check and the acknowledgement of an install. Check puts an
 * AppUpdateCheckService together from a fixture, an offer cell, a notifier and CheckPorts, which
 * plays both the backend and the event tracker. A check falls back to the version manifest, served
 * here by a local HTTP server, when the backend fails. The tests then read the outcome, the offer
 * cell, the notifier's state or the tracked events. UpdateInstallAckService is tested apart from
 * this, on preferences kept in memory.
 */
#include "update_fixture.h"

#include "core/services/analytics/usage_events.h"
#include "core/services/app_update/app_update_check_service.h"
#include "core/services/app_update/update_install_ack_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>
#include <map>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString kSha = QString(64, QLatin1Char('a'));

// Says mandatory and gives a size with a fraction; the test expects the first to be ignored and
// 123.9 to become 123.
const std::string kNewerManifest =
    "{\"version\":\"2.5.0\",\"mandatory\":true,\"downloads\":{\"linux\":\"https://127.0.0.1:9/k.AppImage\"},"
    "\"checksums\":{\"linux\":\"" + std::string(64, 'a') + "\"},\"file_sizes\":{\"linux\":123.9}}";
// The version is newer than the installed one, so this would be an offer but for its checksum of
// three characters.
const std::string kShortChecksumManifest =
    "{\"version\":\"2.6.0\",\"checksums\":{\"linux\":\"abc\"},\"downloads\":{\"linux\":\"https://127.0.0.1:9/k\"}}";

UpdateCheckResponse backendOffer(bool mandatory)
{
    UpdateCheckResponse offer;
    offer.updateAvailable = true;
    offer.authoritative = true;
    offer.latestVersion = QStringLiteral("2.5.0");
    offer.isMandatory = mandatory;
    offer.downloadUrl = QStringLiteral("https://127.0.0.1:9/korvel.AppImage");
    offer.checksum = kSha;
    return offer;
}

} // namespace

class UpdateCheckTest : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    // The server's handler runs on a thread of its own and reads m_manifest while a test may be
    // setting it, so both take this lock.
    std::mutex m_mutex;
    std::string m_manifest;

    void serve(const std::string& manifest)
    {
        std::lock_guard lock(m_mutex);
        m_manifest = manifest;
    }

    // The backend's answer, or a failure when the test gives none, and the
    // events the check tracks.
    struct CheckPorts final : UpdateCheckBackend, UsageEvents {
        std::optional<Result<UpdateCheckResponse>> answer;
        QStringList tracked;

        QCoro::Task<Result<UpdateCheckResponse>> checkUpdate(QString) override
        {
            // An answer that was never set is a failed backend, which sends the check on to the
            // manifest.
            co_return answer ? *answer : Result<UpdateCheckResponse>::failure(std::runtime_error("no backend"));
        }
        void track(const QString& name, const QVariantMap& properties) override
        {
            // Joins name and code, as in update_offer_rejected:metadata_invalid; an event without
            // error_code ends in the colon.
            tracked.append(name + QLatin1Char(':') + properties.value(QStringLiteral("error_code")).toString());
        }
    };

    // The order of the members matters: tracked refers into ports, so ports comes before it, and
    // service comes last so that it is destroyed first, ahead of the fixture whose network it is
    // given by pointer.
    struct Check {
        UpdateFixture fixture;
        std::shared_ptr<AppUpdateCheckService::OfferCell> offer = std::make_shared<AppUpdateCheckService::OfferCell>();
        std::shared_ptr<AutoUpdateNotifier> notifier;
        std::shared_ptr<CheckPorts> ports = std::make_shared<CheckPorts>();
        QStringList& tracked = ports->tracked;
        std::unique_ptr<AppUpdateCheckService> service;

        Check(const QString& manifestUrl, std::optional<Result<UpdateCheckResponse>> backend)
        {
            notifier = std::shared_ptr<AutoUpdateNotifier>(std::move(fixture.notifier));
            ports->answer = std::move(backend);
            AppUpdateCheckService::Options options;
            options.installedVersion = QStringLiteral("2.4.10");
            options.backend = ports;
            options.network = &fixture.network;
            options.manifestUrl = manifestUrl;
            options.offer = offer;
            options.notifier = notifier;
            options.events = ports;
            service = std::make_unique<AppUpdateCheckService>(std::move(options));
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Reads the manifest anew on each request, so serve() takes effect for the next check
        // without a restart of the server.
        m_server.server().Get("/releases/korvel/stable/version.json", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            res.set_content(m_manifest, "application/json");
        });
        m_server.start();
    }

    void missingPortIsNamed_data()
    {
        QTest::addColumn<QString>("port");
        for (const char* port : {"UpdateCheckBackend", "OfferCell", "UsageEvents"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    void missingPortIsNamed()
    {
        QFETCH(QString, port);
        const auto ports = std::make_shared<CheckPorts>();
        AppUpdateCheckService::Options options;
        options.backend = ports;
        options.offer = std::make_shared<AppUpdateCheckService::OfferCell>();
        options.events = ports;
        // The options start with the three ports set and lose one, so the exception can be put
        // down to that port.
        const std::map<QString, std::function<void()>> drop{
            {"UpdateCheckBackend", [&] { options.backend.reset(); }},
            {"OfferCell", [&] { options.offer.reset(); }},
            {"UsageEvents", [&] { options.events.reset(); }},
        };
        drop.at(port)();
        try {
            AppUpdateCheckService service(std::move(options));
            QFAIL("the check was built without its port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(port), error.what());
        }
    }

    void versions_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("newer");
        // Parts compare as numbers: 9 is less than 10, though as text it would sort after it.
        QTest::newRow("2.4.9") << "2.4.9" << false;
        QTest::newRow("2.5") << "2.5" << true;
        // Higher by its numbers, but a pre-release is not taken as newer.
        QTest::newRow("beta") << "2.4.11-beta" << false;
        // The first three parts equal the installed 2.4.10, and the fourth does not count.
        QTest::newRow("fourth part") << "2.4.10.9" << false;
        QTest::newRow("2.4.11") << "2.4.11" << true;
    }
    void versions()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, newer);
        QCOMPARE(AppUpdateCheckService::isNewerVersion(candidate, QStringLiteral("2.4.10")), newer);
        QVERIFY(AppUpdateCheckService::isNewerVersion(QStringLiteral("1.10"), QStringLiteral("1.9")));
    }

    void changelogs()
    {
        const auto notes = AppUpdateCheckService::parseChangelogs(Json::parse("{\"en\":\"a\",\"de\":3}"));
        // Only en is left: the value of de is a number, not a text, and is dropped without failing
        // the rest.
        QCOMPARE(notes->size(), 1);
        QVERIFY(!AppUpdateCheckService::parseChangelogs(Json::object()));
        QVERIFY(!AppUpdateCheckService::parseChangelogs(Json::array()));
    }

    // The manifest's offer is never mandatory and starts no download; a
    // version going backwards is up to date; wrong types fail the check.
    void manifestFallback()
    {
        const QString url = m_server.baseUrl() + QStringLiteral("/releases/korvel/stable/version.json");
        serve(kNewerManifest);
        Check check(url, Result<UpdateCheckResponse>::failure(std::runtime_error("offline")));
        QCOMPARE(waitTask(check.service->performUpdateCheck()), AppUpdateCheckOutcome::updateAvailable);
        QVERIFY(!check.offer->state()->isMandatory);
        QCOMPARE(check.offer->state()->fileSize, std::optional<qint64>(123));
        QCOMPARE(check.notifier->state().status, UpdateStatus::idle);

        serve("{\"version\":\"2.4.9\"}");
        Check backwards(url, std::nullopt);
        QCOMPARE(waitTask(backwards.service->performUpdateCheck()), AppUpdateCheckOutcome::upToDate);
        QVERIFY(!backwards.offer->state());

        // The version is a JSON number here, which must not pass for up to date.
        serve("{\"version\":2.6}");
        Check wrongType(url, std::nullopt);
        QCOMPARE(waitTask(wrongType.service->performUpdateCheck()), AppUpdateCheckOutcome::failed);

        serve(kShortChecksumManifest);
        Check invalid(url, std::nullopt);
        QCOMPARE(waitTask(invalid.service->performUpdateCheck()), AppUpdateCheckOutcome::failed);
        QCOMPARE(invalid.tracked, QStringList{QStringLiteral("update_offer_rejected:metadata_invalid")});
    }

    // An authoritative backend answer decides; a mandatory one starts the
    // download; "no update" clears the offer.
    void backendAnswers()
    {
        // With no manifest address the answer can come from the backend alone.
        Check mandatory(QString(), Result<UpdateCheckResponse>::success(backendOffer(true)));
        QCOMPARE(waitTask(mandatory.service->performUpdateCheck()), AppUpdateCheckOutcome::updateAvailable);
        QVERIFY(mandatory.offer->state()->isMandatory);
        // The download may show as a changed status or as an attempt in flight, whichever holds by
        // the time the check returns.
        QVERIFY(mandatory.notifier->state().status != UpdateStatus::idle || mandatory.notifier->attemptInFlight());

        UpdateCheckResponse none;
        none.authoritative = true;
        Check upToDate(QString(), Result<UpdateCheckResponse>::success(none));
        // Puts an offer in place first, or an empty cell would prove nothing about clearing.
        upToDate.offer->set(backendOffer(false));
        QCOMPARE(waitTask(upToDate.service->performUpdateCheck()), AppUpdateCheckOutcome::upToDate);
        QVERIFY(!upToDate.offer->state());
    }

    // The hand-off's marker is acknowledged at the next start: completed when
    // the version arrived, counted when it did not, kept until delivered.
    void acknowledgesTheInstall()
    {
        auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        QStringList events;
        qint64 count = 0;
        bool deliver = false;
        // Takes the count from the latest event; one without the property sets it to 0.
        auto track = [&](const QString& name, const QVariantMap& properties) {
            events.append(name);
            count = properties.value(QStringLiteral("not_applied_count")).toLongLong();
        };
        // Reads `deliver` by reference, so setting it later changes what the following flushes
        // report.
        auto flush = [&]() -> QCoro::Task<bool> { co_return deliver; };
        const Instant first(std::chrono::seconds(1'700'000'000));
        waitTask(UpdateInstallAckService::markHandoffStarted(preferences, QStringLiteral("2.4.0"), QStringLiteral("banner_click"),
                                                             QStringLiteral("2.4.1"), first));
        // The marker aimed at 2.4.1, but the start is still 2.4.0, so the install did not arrive.
        // As flush reports false, the marker stays and the second start sends the event again; the
        // count stays at 1, for it is the same hand-off.
        waitTask(UpdateInstallAckService::reconcileOnStartup(preferences, QStringLiteral("2.4.0"), flush, track));
        waitTask(UpdateInstallAckService::reconcileOnStartup(preferences, QStringLiteral("2.4.0"), flush, track));
        QCOMPARE(events, (QStringList{QStringLiteral("update_install_not_applied"), QStringLiteral("update_install_not_applied")}));
        QCOMPARE(count, 1);
        deliver = true;
        // A hand-off with a later start time is a new one, so the count goes from 1 to 2. Now the
        // flush succeeds and the pending marker goes, while the record of failed installs stays.
        waitTask(UpdateInstallAckService::markHandoffStarted(preferences, QStringLiteral("2.4.0"), QStringLiteral("banner_click"),
                                                             QStringLiteral("2.4.1"), first + std::chrono::seconds(60)));
        waitTask(UpdateInstallAckService::reconcileOnStartup(preferences, QStringLiteral("2.4.0"), flush, track));
        QCOMPARE(count, 2);
        QVERIFY(!preferences->getString(UpdateInstallAckService::kPendingKey));
        QCOMPARE(UpdateInstallAckService::readNotApplied(preferences, QStringLiteral("2.4.0"))->count, 2);

        waitTask(UpdateInstallAckService::markHandoffStarted(preferences, QStringLiteral("2.4.0"), QStringLiteral("x"),
                                                             QStringLiteral("2.4.1"), first));
        // Started as 2.4.1, the target of the marker: the install is completed, and no failures
        // are reported for that version.
        waitTask(UpdateInstallAckService::reconcileOnStartup(preferences, QStringLiteral("2.4.1"), flush, track));
        QCOMPARE(events.last(), QStringLiteral("update_install_completed"));
        QVERIFY(!UpdateInstallAckService::readNotApplied(preferences, QStringLiteral("2.4.1")));
        QVERIFY(UpdateInstallAckService::compareVersions(QStringLiteral("2.10"), QStringLiteral("2.9")) > 0);
        // A missing part counts as zero.
        QCOMPARE(UpdateInstallAckService::compareVersions(QStringLiteral("2.4"), QStringLiteral("2.4.0")), 0);
        // A build number after the plus sign ranks above the same version without one.
        QVERIFY(UpdateInstallAckService::compareVersions(QStringLiteral("2.4.1+5"), QStringLiteral("2.4.1")) > 0);
    }
};
KORVEL_TEST_CLASS(UpdateCheckTest);

#include "tst_update_check.moc"
