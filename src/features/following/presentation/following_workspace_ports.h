#pragma once

#include "core/utils/url/video_platform.h"
#include "features/following/domain/followed_source.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The scan schedule of all followed sources, as the workspace's toolbar
// reads and writes it; a write that fails throws.
class FollowingScheduleStore {
public:
    virtual ~FollowingScheduleStore() = default;
    virtual QCoro::Task<SubscriptionScanSchedule> scanSchedule() = 0;
    virtual QCoro::Task<> setScanSchedule(SubscriptionScanSchedule schedule) = 0;
};

// The site's sign-in over the main window, and the cookies it leaves.
class FollowingSignIn {
public:
    virtual ~FollowingSignIn() = default;
    // True once the sign-in completed.
    virtual QCoro::Task<bool> signIn(VideoPlatform platform, QString loginUrl, bool explainFirst) = 0;
    // The next cookie file for this address is written afresh.
    virtual void renewCookies(QString url) = 0;
};

// What the workspace needs of the desktop: the window's toasts (translated
// texts), the clipboard and the default browser.
class FollowingWorkspaceDesktop {
public:
    virtual ~FollowingWorkspaceDesktop() = default;
    virtual void showSuccess(const QString& message) = 0;
    virtual void showError(const QString& message) = 0;
    virtual QCoro::Task<bool> copyText(QString text) = 0;
    // A web address in the default browser.
    virtual void openInBrowser(QString url) = 0;
};

} // namespace korvel
