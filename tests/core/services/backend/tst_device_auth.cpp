/*
 * Checks device registration, the progress events sent beside it, the heartbeat and the
 * fingerprints that identify a device. The service under test works on a client over the fake
 * backend, a credential store and a set of sources that supply fixed identity values. Tests look
 * at three places: the returned value, the keys left in the store and the requests recorded by the
 * server. Progress events may arrive after registration has returned and in no fixed order, so
 * they are waited for and then searched or sorted.
 */
#include "backend_fixture.h"
#include "core/services/backend/device_auth_service.h"
#include "core/network/hardware_fingerprint_service.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A store that loses every write of the API key.
class ForgetfulStore final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        // The write is dropped without an error, so the caller can notice only by reading the key
        // again.
        if (key != QStringLiteral("backend_api_key"))
            values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
    QMap<QString, QString> values;
};

// The argument is the strong fingerprint; nullopt plays a machine that can't supply one. The other
// values are fixed, so the tests can compare them literally.
DeviceAuthSources sources(std::optional<QString> strong)
{
    // Copied into the lambda, which keeps its own count. The first id is install-1, and making
    // another through the same lambda would give install-2, so needless creation shows.
    int ids = 0;
    return {[strong]() -> QCoro::Task<std::optional<QString>> { co_return strong; },
            [] { return HardwareFingerprintService::hashLegacyFingerprint(QStringLiteral("desktop_0000abcd_host")); },
            QStringLiteral("Debian 12"),
            QStringLiteral("2.3.4"),
            QStringLiteral("korvel"),
            [ids]() mutable { return QStringLiteral("install-%1").arg(++ids); }};
}

// The data of a successful registration. The tests expect device_id and api_key to end up in the
// credential store.
Json registered(bool isNew = true)
{
    return Json{{"device_id", "dev-1"}, {"api_key", "key-1"}, {"is_new", isNew}};
}

} // namespace

class DeviceAuthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The second call joins the registration already under way instead of posting its own. Both
    // callers get true, and one request reaches the server. The events are one "started" and two
    // "succeeded", and the caller that joined is marked in its metadata.
    void concurrentRegistrationsSendOnePost()
    {
        FacadeFixture f;
        f.backend.answerData("POST", "/devices/register", registered());
        DeviceAuthService auth(f.client, f.credentials, f.consent, sources(QStringLiteral("desktop_v2_0123456789abcdef")));
        // A QCoro task starts running when it is called, so both registrations are under way
        // before the first is waited for.
        auto first = auth.registerDevice();
        auto second = auth.registerDevice();
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QCOMPARE(f.backend.count("/devices/register"), size_t(1));
        QCOMPARE(f.credentials->values.value(QStringLiteral("backend_api_key")), QStringLiteral("key-1"));
        QCOMPARE(f.credentials->values.value(QStringLiteral("device_id")), QStringLiteral("dev-1"));
        QTRY_COMPARE(f.backend.count("/bootstrap/events"), size_t(3));
        QStringList statuses;
        QSet<std::string> installIds;
        bool joined = false;
        for (const auto& event : f.backend.requests("/bootstrap/events")) {
            statuses << QString::fromStdString(event.body["status"].get<std::string>());
            installIds.insert(event.body["install_id"].get<std::string>());
            QCOMPARE(event.body["os"].get<std::string>(), std::string("linux"));
            // The metadata is a string holding JSON, so it is compared as text.
            joined |= event.body.contains("metadata") && event.body["metadata"].get<std::string>() == "{\"joined\":true}";
        }
        // Sorted because the order in which the events arrive isn't fixed.
        statuses.sort();
        QCOMPARE(statuses, (QStringList{QStringLiteral("started"), QStringLiteral("succeeded"), QStringLiteral("succeeded")}));
        QVERIFY(joined);
        QCOMPARE(installIds.size(), 1); // one install id, created once
        QCOMPARE(f.credentials->values.value(QStringLiteral("bootstrap_install_id")), QStringLiteral("install-1"));

        const Json body = f.backend.requests("/devices/register")[0].body;
        // "desktop_v2_" has 11 characters and 16 digits follow, which makes 27: the strong
        // fingerprint is sent as it is. The legacy one goes along in its hashed form of 75
        // characters.
        QCOMPARE(body["hardware_id"].get<std::string>().size(), size_t(27));
        QCOMPARE(body["legacy_hardware_id"].get<std::string>().size(), size_t(75));
        QCOMPARE(body.begin().key(), std::string("hardware_id"));
        // A Linux build registers as one, so the backend never offers it Windows packages.
        QCOMPARE(body["os"].get<std::string>(), std::string("linux"));
    }

    // A stored key is enough to count as registered, so the call returns true without asking the
    // server.
    void alreadyRegisteredSendsNoRequest()
    {
        FacadeFixture f;
        f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("kept"));
        // The first switch is diagnostics. With it off, the progress events stay away even though
        // usage is allowed.
        f.consent->set(false, true);
        DeviceAuthService auth(f.client, f.credentials, f.consent, sources(std::nullopt));
        QVERIFY(waitTask(auth.registerDevice()));
        QCOMPARE(f.backend.count("/devices/register"), size_t(0));
        QCOMPARE(f.backend.count("/bootstrap/events"), size_t(0)); // no diagnostics consent
    }

    // Without a strong fingerprint the hashed legacy form moves into hardware_id, as its length of
    // 75 shows, and the separate legacy key is left out rather than repeating it.
    void withoutMachineIdTheLegacyFormIsTheIdentity()
    {
        FacadeFixture f;
        f.consent->set(false, true);
        f.backend.answerData("POST", "/devices/register", registered());
        DeviceAuthService auth(f.client, f.credentials, f.consent, sources(std::nullopt));
        QVERIFY(waitTask(auth.registerDevice()));
        const Json body = f.backend.requests("/devices/register")[0].body;
        QCOMPARE(body["hardware_id"].get<std::string>().size(), size_t(75));
        QVERIFY(!body.contains("legacy_hardware_id"));
    }

    // The code tells the two kinds of failure apart: an answer of 200 that lacks the api_key is
    // reported as "exception", a status of 500 as "network".
    void registrationFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("missing api key") << 200 << QByteArray("{\"success\":true,\"data\":{\"device_id\":\"d\",\"is_new\":true}}")
                                         << QStringLiteral("exception");
        QTest::newRow("server error") << 500 << QByteArray("{\"success\":false}") << QStringLiteral("network");
    }
    void registrationFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        FacadeFixture f;
        f.backend.answer("POST", "/devices/register", {status, Json::parse(body.toStdString()), {}});
        DeviceAuthService auth(f.client, f.credentials, f.consent, sources(std::nullopt));
        QVERIFY(!waitTask(auth.registerDevice()));
        // A failed registration must leave no key behind, or the next start would take the device
        // for registered.
        QVERIFY(!waitTask(auth.isRegistered()));
        // One event for the start and one for the failure.
        QTRY_COMPARE(f.backend.count("/bootstrap/events"), size_t(2));
        const auto events = f.backend.requests("/bootstrap/events");
        // Found by its status, not by position, since either event may arrive first.
        const auto failed = std::find_if(events.begin(), events.end(),
                                         [](const auto& e) { return e.body["status"] == "failed"; });
        QVERIFY(failed != events.end());
        QCOMPARE(QString::fromStdString(failed->body["error_code"].get<std::string>()), code);
    }

    // The server accepts the device, but the key is gone from the store afterwards. Registration
    // counts only once the key is kept, so the call returns false and a "failed" event is sent in
    // spite of the good answer.
    void keyThatWasNotStoredIsAFailedRegistration()
    {
        FacadeFixture f;
        auto store = std::make_shared<ForgetfulStore>();
        f.backend.answerData("POST", "/devices/register", registered());
        DeviceAuthService auth(f.client, store, f.consent, sources(std::nullopt));
        QVERIFY(!waitTask(auth.registerDevice()));
        QTRY_COMPARE(f.backend.count("/bootstrap/events"), size_t(2));
        const auto events = f.backend.requests("/bootstrap/events");
        QVERIFY(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.body["status"] == "failed"; }));
    }

    // Without a stored key there is nothing to authenticate with, and no heartbeat is sent. With
    // one, the request carries it in its header.
    void heartbeat()
    {
        FacadeFixture f;
        DeviceAuthService auth(f.client, f.credentials, f.consent, sources(std::nullopt));
        waitTask(auth.heartbeat());
        QCOMPARE(f.backend.count("/devices/heartbeat"), size_t(0));
        f.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("k"));
        f.backend.answerData("POST", "/devices/heartbeat", Json{{"server_time", 5}});
        waitTask(auth.heartbeat()); // a malformed answer is dropped
        const auto beats = f.backend.requests("/devices/heartbeat");
        QCOMPARE(beats.size(), size_t(1));
        // The key was stored after the client and the service were built, yet it is sent, so it
        // isn't fixed at construction.
        QCOMPARE(beats[0].apiKey, std::string("k"));
        QCOMPARE(QString::fromStdString(beats[0].body.dump()), QStringLiteral("{\"app_version\":\"2.3.4\",\"brand\":\"korvel\"}"));
    }

    // The strong form is the same for the same input and always 27 characters here; an empty
    // machine id gives no fingerprint at all, so that machines without one don't share an
    // identity.
    void fingerprints()
    {
        const auto strong = HardwareFingerprintService::strongFingerprintOf(QStringLiteral("abc"), QStringLiteral("korvel"));
        QVERIFY(strong->startsWith(QStringLiteral("desktop_v2_")));
        QCOMPARE(strong->size(), 27);
        QCOMPARE(HardwareFingerprintService::strongFingerprintOf(QStringLiteral("abc"), QStringLiteral("korvel")), strong);
        QVERIFY(!HardwareFingerprintService::strongFingerprintOf(QString(), QStringLiteral("korvel")));

        // A 300-character host name makes a long legacy fingerprint, yet its hash has the same 75
        // characters as that of the short one used in sources().
        const QString legacy = HardwareFingerprintService::legacyFingerprintOf(QString(300, QLatin1Char('h')), QStringLiteral("10"));
        QVERIFY(legacy.startsWith(QStringLiteral("desktop_")));
        // Section 1 is the part between the first and second underscore, as in "0000abcd" of
        // "desktop_0000abcd_host".
        QCOMPARE(legacy.section(QLatin1Char('_'), 1, 1).size(), 8);
        QCOMPARE(HardwareFingerprintService::hashLegacyFingerprint(legacy).size(), 75);
    }

    // The files are tried in the order given. One that is missing or empty is passed over, and the
    // first with content supplies the id, without its trailing newline.
    void machineIdFiles()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty"));
        const QString good = dir.filePath(QStringLiteral("good"));
        // Opening for writing creates the file, and the temporary QFile closes it again at once,
        // which leaves it empty.
        QFile(empty).open(QIODevice::WriteOnly);
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0123abcd\n");
        // Closed before the read below, so the text is no longer sitting in the write buffer.
        file.close();
        const QString missing = dir.filePath(QStringLiteral("missing"));
        QCOMPARE(waitTask(HardwareFingerprintService::readMachineId({missing, empty, good})),
                 std::optional<QString>(QStringLiteral("0123abcd")));
        // When no file has an id the result is empty instead of an error, the case the
        // registration tests play with nullopt.
        QCOMPARE(waitTask(HardwareFingerprintService::readMachineId({missing, empty})), std::nullopt);
    }
};

KORVEL_TEST_CLASS(DeviceAuthTest);
#include "tst_device_auth.moc"
