#include "core/network/backend_providers.h"
#include "core/providers/provider_container.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class BackendProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theEndpointDefaultsToTheMakersApi() {
        ProviderContainer container;
        QCOMPARE(container.read(backendEndpointProvider).baseUrl(), u"https://api.korvel.app/api/v1"_s);
    }

    void stateHoldersStartEmptyAndPublishReplacements()
    {
        ProviderContainer container;
        auto& flags = container.read(featureFlagsProvider);
        QVERIFY(flags.state().isEmpty());
        QVERIFY(!container.read(appUpdateProvider).state());
        QSignalSpy spy(&flags, &StateNotifierBase::stateChanged);
        flags.set({FeatureFlagResponse{u"engine_native_hash_off"_s, true}});
        flags.set({FeatureFlagResponse{u"engine_native_hash_off"_s, true}});
        QCOMPARE(spy.count(), 1);
        auto& dismissed = container.read(dismissedAnnouncementIdsProvider);
        dismissed.set({u"a1"_s});
        QVERIFY(dismissed.state().contains(u"a1"_s));
    }
};

KORVEL_TEST_CLASS(BackendProvidersTest);
#include "tst_backend_providers.moc"
