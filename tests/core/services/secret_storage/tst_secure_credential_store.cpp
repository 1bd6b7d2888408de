/*
 * Exercises a credential store that layers a sealed file store over plain preferences and can
 * import an older sealed file. Each test builds its own fixture, seeds one or more of those three
 * sources, and checks what comes back through the credential store. The first access also runs the
 * migration, so sources have to be seeded before it. Telemetry goes through static functions and
 * therefore outlives a fixture, which is why that state is reset before each test.
 */
#include "core/services/secret_storage/secure_credential_store.h"
#include "support/task_wait.h"
#include "secret_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

struct CredentialFixture : SecretStoreFixture {
    // The callback captures this, so a fixture must stay where it was built. It may only be called
    // once construction is over, because breadcrumbs is initialised after credentials.
    CredentialFixture()
        : preferences(std::make_shared<MemoryPreferences>())
        , credentials(std::make_shared<SecureCredentialStore>(
              preferences, store,
              [this](const QString& message, const Json& data) { breadcrumbs.emplace_back(message, data); })) {}

    // Seals the JSON with the fixture's own cipher, so migration can open it. The file is flushed
    // when the local QFile is destroyed on return. Call this before the first read or
    // migrateIfNeeded() on credentials, since either one settles the migration.
    void writeLegacy(const QByteArray& json) {
        const QString path = dir.filePath(QStringLiteral("legacy.dat"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(*cipher->seal(json));
        legacyFile = path;
    }

    // Must stay declared before credentials: members are initialised in declaration order, and the
    // credential store is built from this pointer.
    std::shared_ptr<MemoryPreferences> preferences;
    std::shared_ptr<SecureCredentialStore> credentials;
    std::vector<std::pair<QString, Json>> breadcrumbs;
};

using Events = std::vector<std::pair<QString, Json>>;

} // namespace

class SecureCredentialStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function. Without it, queued events, the attached sink
    // and the record of problems already reported would carry over from one test to the next.
    void init() { SecureCredentialStore::resetForTesting(); }

    void noLegacyFileFallsBackToPreference() {
        CredentialFixture f;
        f.preferences->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("plain"));
        QCOMPARE(waitTask(f.credentials->read(QStringLiteral("backend_api_key"))), QStringLiteral("plain"));
        // Nothing called migrateIfNeeded() here; the read alone ran the migration and set the
        // flag, even though there was no legacy file.
        QCOMPARE(f.preferences->getBool(SecureCredentialStore::kMigratedFlag), true);
        QCOMPARE(waitTask(f.credentials->read(QStringLiteral("device_id"))), std::nullopt);
        QVERIFY(waitTask(f.credentials->containsKey(QStringLiteral("backend_api_key"))));
    }

    void writeLeavesOnlyTheSealedFile() {
        CredentialFixture f;
        f.preferences->values.insert(QStringLiteral("device_id"), QStringLiteral("old"));
        waitTask(f.credentials->write(QStringLiteral("device_id"), QStringLiteral("new")));
        // The write also removes the old plain copy, so the read below can only be answered by the
        // sealed file.
        QVERIFY(!f.preferences->containsKey(QStringLiteral("device_id")));
        QCOMPARE(waitTask(f.credentials->read(QStringLiteral("device_id"))), QStringLiteral("new"));
    }

    void emptyFileValueFallsBack() {
        CredentialFixture f;
        // Goes to the underlying store directly, so the preference added next is not removed as it
        // would be by a write through credentials.
        waitTask(f.store->write(QStringLiteral("opensubtitles_api_key"), QString()));
        f.preferences->values.insert(QStringLiteral("opensubtitles_api_key"), QStringLiteral("pref"));
        QCOMPARE(waitTask(f.credentials->read(QStringLiteral("opensubtitles_api_key"))),
                 QStringLiteral("pref"));
    }

    void writeFailuresAreReportedNotThrown() {
        CredentialFixture f;
        f.preferences->values.insert(QStringLiteral("device_id"), QStringLiteral("old"));
        // Only removal from the preferences fails from here on, so each call below breaks at the
        // step that drops the plain copy.
        f.preferences->failRemovals = true;
        waitTask(f.credentials->write(QStringLiteral("device_id"), QStringLiteral("new")));
        QCOMPARE(f.breadcrumbs.size(), size_t(1));
        QCOMPARE(f.breadcrumbs[0].first, QStringLiteral("secure_credential_write_failed"));
        // The breadcrumb names the class of the key, here backend for device_id, and carries
        // neither the key nor its value.
        QCOMPARE(f.breadcrumbs[0].second.dump(), std::string(R"({"key_class":"backend"})"));
        try {
            // The verified variants throw where write() only leaves a breadcrumb, so a caller can
            // tell that the plain copy is still there.
            waitTask(f.credentials->writeVerified(QStringLiteral("device_id"), QStringLiteral("new")));
            QFAIL("expected a failure");
        } catch (const SecretStateException& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to remove fallback credential"));
        }
        QVERIFY_THROWS_EXCEPTION(SecretStateException,
                                 waitTask(f.credentials->removeVerified(QStringLiteral("device_id"))));
        f.preferences->failRemovals = false;
        waitTask(f.credentials->remove(QStringLiteral("device_id")));
        // An empty result needs both copies gone: a value left in either the file or the
        // preferences would be returned here.
        QCOMPARE(waitTask(f.credentials->read(QStringLiteral("device_id"))), std::nullopt);
    }

    void legacyMigrationSkipsForeignKeys() {
        CredentialFixture f;
        // Puts a newer value in the sealed store first, so the stale one in the legacy file has
        // something to collide with.
        waitTask(f.store->write(QStringLiteral("device_id"), QStringLiteral("current")));
        f.writeLegacy(R"({"backend_api_key":"api","device_id":"stale","korvel_browser_cookie_a":"c",)"
                      R"("_kvl_secure_probe":"p","bootstrap_install_id":"","n":5})");
        Events events;
        // The sink is attached before the migration, so the event reaches it as it happens instead
        // of waiting in the queue.
        SecureCredentialStore::attachTelemetry(
            [&](const QString& name, const Json& data) { events.emplace_back(name, data); });
        waitTask(f.credentials->migrateIfNeeded());
        QCOMPARE(waitTask(f.credentials->read(QStringLiteral("backend_api_key"))), QStringLiteral("api"));
        QCOMPARE(waitTask(f.credentials->read(QStringLiteral("device_id"))), QStringLiteral("current"));
        QCOMPARE(waitTask(f.store->read(QStringLiteral("korvel_browser_cookie_a"))), std::nullopt);
        QCOMPARE(waitTask(f.store->read(QStringLiteral("_kvl_secure_probe"))), std::nullopt);
        QCOMPARE(events.size(), size_t(1));
        QCOMPARE(events[0].first, QStringLiteral("secure_store_migrated"));
        // keys is 1 because only backend_api_key was imported: device_id already had a value, and
        // the cookie and probe entries are skipped. The comparison is on text, so the order of the
        // fields matters too.
        QCOMPARE(events[0].second.dump(),
                 std::string(R"({"legacy":"migrated","keys":1,"prefs_keys":0,"result":"ok"})"));
        QCOMPARE(f.preferences->getBool(SecureCredentialStore::kMigratedFlag), true);
    }

    void unopenableLegacyFileCompletesMigration() {
        CredentialFixture f;
        const QString path = f.dir.filePath(QStringLiteral("legacy.dat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not sealed at all, long enough to carry a nonce and a tag");
        // The QFile object lives until the end of the test, so it has to be closed here for the
        // bytes to reach the disk before the migration reads them.
        file.close();
        f.legacyFile = path;
        Events events;
        SecureCredentialStore::attachTelemetry(
            [&](const QString& name, const Json& data) { events.emplace_back(name, data); });
        waitTask(f.credentials->migrateIfNeeded());
        QCOMPARE(events.at(0).second.dump(),
                 std::string(R"({"legacy":"unreadable","keys":0,"prefs_keys":0,"result":"ok"})"));
        // A legacy file that cannot be opened still ends the migration with result ok, but it is
        // left in place and not deleted.
        QVERIFY(QFile::exists(path));
    }

    void problemEventsOncePerClassAndProblem() {
        Events events;
        SecureCredentialStore::reportFileProblem(QStringLiteral("backend_api_key"),
                                                 SecretFileProblem::decrypt, SecretFileAction::quarantined);
        SecureCredentialStore::reportFileProblem(QStringLiteral("device_id"), SecretFileProblem::decrypt,
                                                 SecretFileAction::quarantined);
        SecureCredentialStore::reportFileProblem(QStringLiteral("other"), SecretFileProblem::io,
                                                 SecretFileAction::retriedOk);
        // Attached after the reports, so this also shows that events raised without a sink are
        // queued and delivered on attaching.
        SecureCredentialStore::attachTelemetry(
            [&](const QString& name, const Json& data) { events.emplace_back(name, data); });
        // Three reports give two events: backend_api_key and device_id both fall in class backend
        // with problem decrypt, so the second is dropped.
        QCOMPARE(events.size(), size_t(2));
        QCOMPARE(events[0].second.dump(),
                 std::string(R"({"kind":"decrypt","key_class":"backend","action":"quarantined"})"));
        QCOMPARE(events[1].second.dump(),
                 std::string(R"({"kind":"io","key_class":"other","action":"retried_ok"})"));
    }

    void pendingEventsAreBounded() {
        // Each round uses a fresh fixture, so each one migrates and queues its own event; the
        // queue itself is shared by all of them.
        for (int i = 0; i < 25; ++i) {
            CredentialFixture f;
            f.preferences->values.insert(QStringLiteral("device_id"), QString::number(i));
            waitTask(f.credentials->migrateIfNeeded());
        }
        Events events;
        SecureCredentialStore::attachTelemetry(
            [&](const QString& name, const Json& data) { events.emplace_back(name, data); });
        // With 25 events queued, only kMaxPendingEvents are delivered. The events are alike, so
        // the check below does not tell which ones were dropped.
        QCOMPARE(events.size(), size_t(SecureCredentialStore::kMaxPendingEvents));
        QCOMPARE(events.front().second.dump(),
                 std::string(R"({"legacy":"absent","keys":0,"prefs_keys":1,"result":"ok"})"));
    }
};

KORVEL_TEST_CLASS(SecureCredentialStoreTest);
#include "tst_secure_credential_store.moc"
