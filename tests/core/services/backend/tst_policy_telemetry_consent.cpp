/*
 * Walks one policy and the consent built on it through a single sequence: both categories allowed,
 * usage refused, diagnostics refused, consent destroyed. The counter heard is shared by both
 * listeners, so its value carries over and must stay at 1 after the first change.
 */
#include "core/services/backend/policy_telemetry_consent.h"
#include "core/services/backend/telemetry_policy.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class PolicyTelemetryConsentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The consent reads the policy at each call and tells its listeners of
    // every change, until they are removed; a policy outliving the consent
    // calls nothing.
    void followsThePolicy() {
        auto policy = std::make_shared<TelemetryPolicy>();
        auto consent = std::make_unique<PolicyTelemetryConsent>(policy);
        QVERIFY(consent->allows(TelemetryConsent::Category::diagnostics));
        QVERIFY(consent->allows(TelemetryConsent::Category::usage));
        int heard = 0;
        const int id = consent->addListener([&heard] { ++heard; });

        policy->set(std::nullopt, false);
        QVERIFY(!consent->usageEnabled());
        QVERIFY(consent->crashReportsEnabled());
        QCOMPARE(heard, 1);
        // Setting the values already held is no change, so listeners stay quiet.
        policy->set(std::nullopt, false);
        QCOMPARE(heard, 1);

        consent->removeListener(id);
        policy->set(false, std::nullopt);
        QVERIFY(!consent->allows(TelemetryConsent::Category::diagnostics));
        QCOMPARE(heard, 1);

        // This listener is still registered when the consent is destroyed, so the last set would
        // raise the count if the policy still reached it.
        consent->addListener([&heard] { ++heard; });
        consent.reset();
        policy->set(true, true);
        QCOMPARE(heard, 1);
    }
};

KORVEL_TEST_CLASS(PolicyTelemetryConsentTest);
#include "tst_policy_telemetry_consent.moc"
