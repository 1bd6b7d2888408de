#pragma once

#include "features/following/presentation/following_destination.h"
#include "features/following/presentation/following_workspace_state.h"
#include "following_container.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel::test {

struct RecordedDesktop final : FollowingWorkspaceDesktop {
    QStringList successes;
    QStringList errors;
    QStringList opened;
    void showSuccess(const QString& message) override { successes << message; }
    void showError(const QString& message) override { errors << message; }
    QCoro::Task<bool> copyText(QString) override;
    void openInBrowser(QString url) override { opened << url; }
};

struct NoFinder final : FollowingSourceFinder {
    QCoro::Task<> findSource(QString, QPointer<QObject>) override;
};

struct DeclinedSignIn final : FollowingSignIn {
    int asked = 0;
    QCoro::Task<bool> signIn(VideoPlatform, QString, bool) override;
    void renewCookies(QString) override {}
};

// The stored schedule, or a write that fails while `failing` is set.
struct Schedule final : FollowingScheduleStore {
    std::shared_ptr<ChannelSubscriptionLocalDataSource> store;
    bool failing = false;
    QCoro::Task<SubscriptionScanSchedule> scanSchedule() override { return store->getScanSchedule(); }
    QCoro::Task<> setScanSchedule(SubscriptionScanSchedule schedule) override;
};

// The workspace alone in a window, over `workspace`, light or `dark`.
extern const QByteArray kWorkspaceScene;

// Workspaces over the container's providers, with the recording desktop,
// the stored schedule, a declined sign-in and an intake that makes a
// downloads row for each address it is handed.
struct WorkspaceInputs {
    FollowingContainer& c;
    std::shared_ptr<RecordedDesktop> desktop = std::make_shared<RecordedDesktop>();
    std::shared_ptr<Schedule> schedule = std::make_shared<Schedule>();
    QStringList admitted;
    // The intake answers no download for these addresses.
    QStringList refused;
    bool manualMode = false;
    // Runs after each download the intake starts.
    std::function<void()> afterAdmission;

    explicit WorkspaceInputs(FollowingContainer& container);
    std::unique_ptr<FollowingWorkspaceState> make();
};

} // namespace korvel::test
