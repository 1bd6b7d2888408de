#include "core/services/backend/telemetry_policy.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/settings/data/telemetry_consent_store.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString crashKey = QStringLiteral("telemetry_crash_reports_enabled");
const QString usageKey = QStringLiteral("telemetry_usage_enabled");
const QString olderKey = QStringLiteral("telemetry_enabled");
const QString mirrorKey = QStringLiteral("telemetry_enabled_mirrored");

using Flag = std::optional<bool>;

} // namespace

Q_DECLARE_METATYPE(korvel::PreferenceEntries)
Q_DECLARE_METATYPE(std::optional<bool>)

class TelemetryConsentStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The start-up's policy comes from the stored switches after the
    // migration of the older single switch.
    void startUpPolicyFollowsTheStoredSwitches_data() {
        QTest::addColumn<PreferenceEntries>("stored");
        QTest::addColumn<bool>("crash");
        QTest::addColumn<bool>("usage");
        QTest::addColumn<Flag>("older");
        QTest::addColumn<Flag>("mirror");
        QTest::newRow("nothing stored") << PreferenceEntries{} << true << true << Flag() << Flag();
        QTest::newRow("only the older switch off")
            << PreferenceEntries{{olderKey, flag(false)}} << false << false << Flag(false) << Flag(false);
        QTest::newRow("older switch off, written by an older version")
            << PreferenceEntries{{crashKey, flag(true)}, {usageKey, flag(true)}, {olderKey, flag(false)}} << false
            << false << Flag(false) << Flag(false);
        QTest::newRow("older switch off with its mirror")
            << PreferenceEntries{{crashKey, flag(true)}, {usageKey, flag(true)}, {olderKey, flag(false)},
                                 {mirrorKey, flag(false)}}
            << true << true << Flag(true) << Flag(true);
        QTest::newRow("crash reports on, usage off")
            << PreferenceEntries{{crashKey, flag(true)}, {usageKey, flag(false)}, {olderKey, flag(true)}} << true
            << false << Flag(false) << Flag(false);
        QTest::newRow("crash reports off, usage on")
            << PreferenceEntries{{crashKey, flag(false)}, {usageKey, flag(true)}, {olderKey, flag(false)},
                                 {mirrorKey, flag(false)}}
            << false << true << Flag(false) << Flag(false);
    }
    void startUpPolicyFollowsTheStoredSwitches() {
        QFETCH(PreferenceEntries, stored);
        QFETCH(bool, crash);
        QFETCH(bool, usage);
        QFETCH(Flag, older);
        QFETCH(Flag, mirror);
        stored.emplace_back(QStringLiteral("telemetry_install_id"), text("abc"));
        stored.emplace_back(QStringLiteral("telemetry_last_ping_day"), text("2024-01-01"));
        auto memory = makeMemoryStore(stored);
        TelemetryConsentStore consents(memory.store);

        const std::shared_ptr<TelemetryPolicy> policy = QCoro::waitFor(consents.loadPolicy());
        QCOMPARE(policy->crashReportsEnabled(), crash);
        QCOMPARE(policy->usageEnabled(), usage);
        QCOMPARE(memory.store->getBool(crashKey), Flag(crash));
        QCOMPARE(memory.store->getBool(usageKey), Flag(usage));
        QCOMPARE(memory.store->getBool(olderKey), older);
        QCOMPARE(memory.store->getBool(mirrorKey), mirror);
        QVERIFY(!memory.store->containsKey(QStringLiteral("telemetry_install_id")));
        QVERIFY(!memory.store->containsKey(QStringLiteral("telemetry_last_ping_day")));
    }

    // A consent switched off alone stays as the user left it at the next
    // start, and the older switch never claims both are on.
    void oneConsentOffSurvivesARestart_data() {
        QTest::addColumn<bool>("crashOff");
        QTest::newRow("crash reports off") << true;
        QTest::newRow("usage off") << false;
    }
    void oneConsentOffSurvivesARestart() {
        QFETCH(bool, crashOff);
        auto memory = makeMemoryStore();
        {
            TelemetryConsentStore consents(memory.store);
            QCoro::waitFor(crashOff ? consents.setCrashReportsEnabled(false) : consents.setUsageEnabled(false));
        }
        QCOMPARE(memory.store->getBool(olderKey), Flag(false));
        QCOMPARE(memory.store->getBool(mirrorKey), Flag(false));
        TelemetryConsentStore nextRun(memory.store);
        const auto policy = QCoro::waitFor(nextRun.loadPolicy());
        QCOMPARE(policy->crashReportsEnabled(), !crashOff);
        QCOMPARE(policy->usageEnabled(), crashOff);
    }

    // A store that refuses the migration still yields the stored switches.
    void refusedMigrationKeepsTheStoredSwitches() {
        auto memory = makeMemoryStore({{olderKey, flag(false)}});
        memory.backend->setRefuseWrites(true);
        TelemetryConsentStore consents(memory.store);
        const auto policy = QCoro::waitFor(consents.loadPolicy());
        QVERIFY(!policy->crashReportsEnabled());
        QVERIFY(!policy->usageEnabled());
    }
};

KORVEL_TEST_CLASS(TelemetryConsentStoreTest);
#include "tst_telemetry_consent_store.moc"
