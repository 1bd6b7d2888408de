/*
 * Admits downloads into the home screen's following intake, either on request or automatically.
 * Both admissions wait for the home screen, look for the intake interface on its state object and
 * answer nullopt when they find none. The automatic one is also published as a shared entry in a
 * store slot: start() puts it there and the shell's destructor takes it out.
 */
#include "features/shell/presentation/app_scaffold_state.h"

#include "core/utils/async/lifetime.h"

#include "features/shell/presentation/app_scaffold_stores.h"
#include "features/following/domain/following_auto_admission_slot.h"

namespace korvel {

namespace {

FollowingDownloadIntake* followingIntakeOf(QObject* home)
{
    return dynamic_cast<FollowingDownloadIntake*>(home);
}

} // namespace

QCoro::Task<FollowingDownloadIntake*> AppScaffoldState::followingIntakeOnceShown()
{
    const Lifetime life(this);
    auto waiting = waitForHomeScreen();
    const QPointer<QObject> home = co_await std::move(waiting);
    // The awaited pointer only proves that a screen was mounted; the intake is looked for on the
    // state object, which is read after the wait.
    co_return life && home ? followingIntakeOf(homeState()) : nullptr;
}

QCoro::Task<std::optional<qint64>> AppScaffoldState::admitFollowingDownload(QString url)
{
    auto waiting = followingIntakeOnceShown();
    FollowingDownloadIntake* intake = co_await std::move(waiting);
    if (!intake)
        co_return std::nullopt;
    co_return co_await intake->admitFollowingDownload(std::move(url));
}

QCoro::Task<std::optional<qint64>> AppScaffoldState::admitFollowingDownloadAutomatically(
    QString url, SubscriptionAutoDownloadConfig config)
{
    auto waiting = followingIntakeOnceShown();
    FollowingDownloadIntake* intake = co_await std::move(waiting);
    if (!intake)
        co_return std::nullopt;
    co_return co_await intake->admitFollowingDownloadAutomatically(std::move(url), std::move(config));
}

void AppScaffoldState::publishFollowingAutoAdmission()
{
    const Lifetime life(this);
    m_followingAutoAdmission = std::make_shared<const FollowingAutoAdmission>(
        [this, life](QString url, SubscriptionAutoDownloadConfig config) -> QCoro::Task<std::optional<qint64>> {
            if (!life)
                co_return std::nullopt;
            auto admitting = admitFollowingDownloadAutomatically(std::move(url), std::move(config));
            co_return co_await std::move(admitting);
        });
    // The entry reaches the slot after the next frame or the fallback delay, so a shell destroyed
    // before that publishes nothing.
    scheduleAfterFrame([this] { m_stores->followingAdmission()->set({m_followingAutoAdmission}); });
}

void AppScaffoldState::withdrawFollowingAutoAdmission()
{
    // Only this shell's own entry is taken out: a newer shell may have put its own in.
    if (!m_followingAutoAdmission || !m_stores->followingAdmission.built())
        return;
    auto& slot = *m_stores->followingAdmission();
    // The pointers are compared, so an equal-looking entry of another shell does not match.
    if (slot.state().entry == m_followingAutoAdmission)
        slot.set({});
}

} // namespace korvel
