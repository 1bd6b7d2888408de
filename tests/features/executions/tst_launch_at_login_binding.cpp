/*
 * Checks that the launch-at-login notice asks for the registration each time and that its action
 * leads to the settings. ToggledRegistration replaces the service inside a ProviderContainer, and
 * the notice takes its controller and navigation from that container, so a change to registered
 * has to travel through the controller to reach enabled.
 */
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/provider_container.h"
#include "features/auto_launch/domain/auto_launch_service.h"
#include "features/auto_launch/presentation/auto_launch_providers.h"
#include "features/executions/wiring/execution_app_ports.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The registration as the live-watch notice reads it.
class ToggledRegistration final : public AutoLaunchService {
public:
    bool registered = false;
    int reads = 0;
    QCoro::Task<> initialize(QString, QString, QString, QStringList) override { co_return; }
    QCoro::Task<bool> isEnabled() override
    {
        ++reads;
        co_return registered;
    }
    QCoro::Task<bool> enable() override { co_return false; }
    QCoro::Task<bool> disable() override { co_return false; }
};

} // namespace

class HomeLaunchAtLoginBindingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each live-watch acceptance reads the registration afresh; the notice's
    // action goes to the settings.
    void theNoticeReadsTheRegistrationAndOpensTheSettings()
    {
        auto registration = std::make_shared<ToggledRegistration>();
        // The platform is fixed as well, so the result does not depend on the machine running the
        // test.
        ProviderContainer container({
            autoLaunchServiceProvider.overrideWithShared(registration),
            desktopAutoLaunchPlatformProvider.overrideWithValue(DesktopAutoLaunchPlatform::linuxDesktop),
        });
        AppLaunchAtLoginNotice notice(CurrentValue(container, autoLaunchControllerProvider),
                                      CurrentValue(container, navigationProvider));
        // Building the notice must not read the registration by itself.
        QCOMPARE(registration->reads, 0);
        QVERIFY(!waitTask(notice.enabled()));
        // Flipped after a first answer of false, so a controller that kept that answer would fail
        // the next check.
        registration->registered = true;
        QVERIFY(waitTask(notice.enabled()));
        notice.openStartupSettings();
        QCOMPARE(container.read(navigationProvider).index(), Destination::settings);
        container.dispose();
    }
};

KORVEL_TEST_CLASS(HomeLaunchAtLoginBindingTest);
#include "tst_launch_at_login_binding.moc"
