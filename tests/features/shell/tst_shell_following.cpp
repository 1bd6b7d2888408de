/*
 * Checks how the shell offers the home screen to followed uploads, both through an entry it
 * publishes in a container-wide slot and through a direct call. The entry appears some time after
 * start and goes away with the shell, unless another entry has taken its place. A fake home screen
 * records which way each upload came in.
 */
#include "fake_shell_ports.h"
#include "features/following/wiring/following_providers.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "shell_container.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A home screen that takes followed uploads and tells what it was given.
class FollowingHomeScreen final : public QObject, public FollowingDownloadIntake {
    Q_OBJECT
public:
    QStringList calls;
    QCoro::Task<std::optional<qint64>> admitFollowingDownload(QString url) override
    {
        calls << QStringLiteral("by hand ") + url;
        // The two ways in return different ids, 7 by hand and 8 unattended, so the result alone
        // tells which one ran.
        co_return 7;
    }
    QCoro::Task<std::optional<qint64>> admitFollowingDownloadAutomatically(QString url,
                                                                           SubscriptionAutoDownloadConfig config) override
    {
        calls << QStringLiteral("unattended ") + url + QLatin1Char(' ') + config.destinationPath;
        co_return 8;
    }
};

} // namespace

class ShellFollowingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theShellHandsFollowedUploadsToTheHomeScreen()
    {
        ShellContainer c;
        auto shell = makeTestShell(*c.container, testShellPorts(*c.container));
        auto& slot = c.container->read(followingAutoAdmissionProvider);
        shell->start();
        // Start returns before the entry is published, so the test has to wait for it.
        QVERIFY(!slot.state().entry);
        QTRY_VERIFY(slot.state().entry);

        // The view the shell waits for is not the state that admits, as in the app.
        FollowingHomeScreen home;
        QObject view;
        shell->setHomeState(&home);
        shell->setHomeScreen(&view);
        SubscriptionAutoDownloadConfig config;
        config.destinationPath = QStringLiteral("/d");
        // The unattended way goes through the published entry and must carry the config along,
        // seen here as the path "/d".
        QCOMPARE(waitTask((*slot.state().entry)(QStringLiteral("https://v/1"), config)), std::optional<qint64>(8));
        QCOMPARE(waitTask(shell->admitFollowingDownload(QStringLiteral("https://v/2"))), std::optional<qint64>(7));
        QCOMPARE(home.calls, (QStringList{QStringLiteral("unattended https://v/1 /d"), QStringLiteral("by hand https://v/2")}));

        // Without a home screen there is nothing to admit into.
        shell->setHomeScreen(nullptr);
        // The home state is still set at this point; taking away the view is enough to end
        // admission.
        QCOMPARE(waitTask(shell->admitFollowingDownload(QStringLiteral("https://v/3"))), std::nullopt);

        // This copy shares ownership of the entry. Destroying the shell empties the slot but
        // leaves the copy valid for a caller that still holds it.
        const FollowingAutoAdmissionSlot own = slot.state();
        shell.reset();
        QVERIFY(!slot.state().entry);
        QVERIFY(own.entry);
    }

    void aShellLeavesAnotherShellsEntryInPlace()
    {
        ShellContainer c;
        auto shell = makeTestShell(*c.container, testShellPorts(*c.container));
        auto& slot = c.container->read(followingAutoAdmissionProvider);
        shell->start();
        QTRY_VERIFY(slot.state().entry);
        const auto other = std::make_shared<const FollowingAutoAdmission>(
            [](QString, SubscriptionAutoDownloadConfig) -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; });
        // Takes the slot over while the first shell is alive. On its way out that shell must clear
        // only an entry of its own, or it would cut off the newer owner.
        slot.set({other});
        shell.reset();
        QCOMPARE(slot.state().entry, other);
    }
};

KORVEL_TEST_CLASS(ShellFollowingTest);
#include "tst_shell_following.moc"
