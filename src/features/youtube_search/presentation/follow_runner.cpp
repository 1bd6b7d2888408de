/*
 * Runs the follows that a search sheet starts and keeps the keys still in flight. follow() records
 * the key and detaches run(), which awaits the follower port, may sign in and try again, shows a
 * lasting failure and releases the key through finish(). After close() a resumed run ends quietly,
 * with no toast and no changed().
 */
#include "features/youtube_search/presentation/follow_runner.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/following/presentation/following_workspace_ports.h"

namespace korvel {

FollowRunner::FollowRunner(Ports ports, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
{
    requiredPort(m_ports.follower, "FollowRunner", "follower");
    requiredPort(m_ports.signIn, "FollowRunner", "sign-in");
    requiredPort(m_ports.failures, "FollowRunner", "failure toast");
}

void FollowRunner::follow(const QString& key, ChannelInfo info)
{
    if (m_closed || m_inFlight.contains(key))
        return;
    // The key goes in before run() starts: a QCoro task runs at once, and one that never suspends
    // would reach finish() before detach() is called.
    m_inFlight.insert(key);
    Q_EMIT changed();
    detach(run(key, std::move(info)), this);
}

void FollowRunner::finish(const QString& key)
{
    m_inFlight.remove(key);
    Q_EMIT changed();
}

QCoro::Task<> FollowRunner::run(QString key, ChannelInfo info)
{
    const Lifetime life(this);
    const QString url = info.webpageUrl;
    try {
        SourceFollowAttempt attempt = co_await m_ports.follower->follow(info);
        // The runner can be destroyed during a co_await, so life is tested first; m_closed is a
        // member and must not be read after that.
        if (!life || m_closed)
            co_return;
        if (!attempt.followed() && attempt.authFailure) {
            const VideoPlatform platform = PlatformDetector::detectPlatform(url);
            if (const auto loginUrl = PlatformDetector::getLoginUrl(platform)) {
                const bool signedIn = co_await m_ports.signIn->signIn(platform, *loginUrl, true);
                if (!life || m_closed)
                    co_return;
                if (signedIn) {
                    m_ports.signIn->renewCookies(url);
                    SourceFollowAttempt retried = co_await m_ports.follower->follow(info);
                    if (!life || m_closed)
                        co_return;
                    attempt = std::move(retried);
                }
            }
        }
        if (!attempt.followed())
            m_ports.failures->showFollowFailure(attempt.messageKey);
    } catch (...) {
        // A throwing follow must release its key too, or follow() would ignore that key from then
        // on.
        if (life && !m_closed)
            finish(key);
        throw;
    }
    finish(key);
}

} // namespace korvel
