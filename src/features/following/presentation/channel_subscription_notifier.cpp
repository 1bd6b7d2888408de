/*
 * Runs the user's Following commands against the current repository and mirrors their progress in
 * one shared state. Commands that show progress pass through withLoadingState, quieter ones go
 * straight to onRepository, and both turn a missing repository into a failed result. The two
 * checks announce new uploads first and then admit automatic downloads, and they set the final
 * state before throwing. The notifier may be destroyed during any co_await, so a Lifetime taken at
 * the start is tested before members are touched again.
 */
#include "features/following/presentation/channel_subscription_notifier.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/following/presentation/follow_failure.h"

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;
using Phase = ChannelSubscriptionState::Phase;

QStringList storedIdsOf(const QList<SubscribedChannel>& sources)
{
    QStringList ids;
    for (const SubscribedChannel& source : sources)
        ids.append(source.channelId);
    return ids;
}

// The repository of the moment, inside a coroutine of its own so that a
// source failing before it hands out its task fails this task instead.
QCoro::Task<std::shared_ptr<ChannelSubscriptionRepository>>
currentRepository(std::shared_ptr<FollowingRepositorySource> source)
{
    auto reading = source->current();
    co_return co_await std::move(reading);
}

// The new uploads every followed source found; a failed check throws.
QCoro::Task<int> newUploadsOfAllSources(std::shared_ptr<FollowingRepositorySource> repository)
{
    // Holding the shared pointer in this frame keeps the repository alive until its check has
    // finished.
    const auto current = co_await repository->current();
    const Result<int> checked = co_await current->checkAllChannelsForNewVideos();
    // Turns a failed result into an exception, which checkAllForNewVideos catches together with a
    // failure to get the repository.
    co_return checked.dataOrThrow();
}

} // namespace

ChannelSubscriptionNotifier::ChannelSubscriptionNotifier(Ports ports, QObject* parent)
    : StateNotifier<ChannelSubscriptionState>(ChannelSubscriptionState{}, parent)
    , m_ports(std::move(ports))
{
    // Checked once here, so the methods use the ports without testing for null.
    const char* owner = "ChannelSubscriptionNotifier";
    requiredPort(m_ports.repository, owner, "repository source");
    requiredPort(m_ports.store, owner, "following store");
    requiredPort(m_ports.notificationCenter, owner, "notification centre");
    requiredPort(m_ports.autoAdmission, owner, "automatic admission");
    requiredPort(m_ports.selection, owner, "source selection");
    requiredPort(m_ports.desktop, owner, "desktop");
    requiredPort(m_ports.clock, owner, "clock");
}

// Replaces the whole state, so a call without an error also clears the one left by an earlier
// command.
void ChannelSubscriptionNotifier::setPhase(Phase phase, std::exception_ptr error)
{
    setState(ChannelSubscriptionState{phase, std::move(error)});
}

// Leaves the state alone. The command gets a plain reference, and the local result owns the
// repository behind it while the command's task is suspended.
QCoro::Task<Result<bool>> ChannelSubscriptionNotifier::onRepository(RepositoryCommand command)
{
    const Caught<std::shared_ptr<ChannelSubscriptionRepository>> repository =
        co_await caught(currentRepository(m_ports.repository));
    if (repository.isFailure())
        co_return Result<bool>::failure(repository.exceptionOrNull());
    co_return co_await command(*repository.dataOrThrow());
}

QCoro::Task<Result<bool>> ChannelSubscriptionNotifier::withLoadingState(RepositoryCommand command)
{
    const Lifetime life(this);
    setPhase(Phase::loading);
    const Result<bool> result = co_await onRepository(std::move(command));
    // If the notifier died meanwhile, only the state update is skipped; the caller still gets the
    // result.
    if (life)
        setPhase(result.isSuccess() ? Phase::idle : Phase::error, result.exceptionOrNull());
    co_return result;
}

// This is no coroutine, so info is gone once the task is returned; the lambda must therefore hold
// its own copy, not a reference.
QCoro::Task<Result<bool>> ChannelSubscriptionNotifier::subscribe(ChannelInfo info)
{
    return withLoadingState([info](ChannelSubscriptionRepository& r) { return r.subscribe(info); });
}

QCoro::Task<SourceFollowAttempt> ChannelSubscriptionNotifier::follow(ChannelInfo info)
{
    auto pending = subscribe(std::move(info));
    const Result<bool> result = co_await std::move(pending);
    // Success has no exception, so the attempt carries a null failure and followed() is true.
    co_return sourceFollowAttemptOf(result.exceptionOrNull());
}

QCoro::Task<bool> ChannelSubscriptionNotifier::unsubscribe(QString channelId)
{
    auto pending = withLoadingState([channelId](ChannelSubscriptionRepository& r) { return r.unsubscribe(channelId); });
    const Result<bool> result =
        co_await std::move(pending);
    // The caller learns only yes or no; the reason for a failure stays in the state.
    co_return result.isSuccess();
}

QCoro::Task<int> ChannelSubscriptionNotifier::checkSourceNow(QString channelId)
{
    const Lifetime life(this);
    setPhase(Phase::loading);
    // Caught rather than left to propagate, so that the state can leave loading before
    // dataOrThrow() below throws the failure on to the caller.
    Caught<int> found = co_await caught(checkAndFollowUp(channelId));
    if (life)
        setPhase(found.isFailure() ? Phase::error : Phase::idle, found.exceptionOrNull());
    co_return std::move(found).dataOrThrow();
}

QCoro::Task<int> ChannelSubscriptionNotifier::checkAndFollowUp(QString channelId)
{
    const Lifetime life(this);
    // A local copy keeps the store alive for this coroutine even if the notifier goes away.
    const std::shared_ptr<FollowingStore> store = m_ports.store;
    const auto repository = co_await m_ports.repository->current();
    const SubscriptionScanSchedule schedule = co_await store->getScanSchedule();
    const Result<SubscriptionCheckResult> checked = co_await repository->checkChannel(channelId, schedule);
    // A failed check throws here, so nothing is announced or admitted for it.
    const int found = checked.dataOrThrow().newItemCount;
    if (!life)
        co_return found;
    co_await fireNewVideoNotifications();
    // Announcing suspends as well, so the notifier may have gone since the test above.
    if (!life)
        co_return found;
    const QStringList checkedSource{channelId};
    co_await admitAutomaticDownloads(checkedSource);
    co_return found;
}

QCoro::Task<int> ChannelSubscriptionNotifier::checkAllForNewVideos()
{
    const Lifetime life(this);
    setPhase(Phase::loading);
    const Caught<int> checked = co_await caught(newUploadsOfAllSources(m_ports.repository));
    std::exception_ptr failure = checked.exceptionOrNull();
    // A failed check counts as 0 new uploads, though sources checked before the failure may have
    // stored some.
    const int total = checked.dataOrNull().value_or(0);
    if (!life)
        co_return total;
    if (failure)
        appLogger().error(u"Failed to check followed sources"_s, failure);
    // What the other sources found is still announced and admitted.
    const std::exception_ptr processing = (co_await caught(processStoredDiscoveries())).exceptionOrNull();
    // The check's failure takes precedence. If both steps fail, the processing error is only
    // logged; if processing alone fails, it becomes the failure shown and thrown, and the total is
    // not returned.
    if (processing && failure)
        appLogger().warning(u"Could not process discoveries after a partial source failure"_s, processing);
    else if (processing)
        failure = processing;
    if (life)
        setPhase(failure ? Phase::error : Phase::idle, failure);
    if (failure)
        std::rethrow_exception(failure);
    co_return total;
}

// Works from what is stored, not from a check's result, which is why it can still run after a
// check that failed partway.
QCoro::Task<> ChannelSubscriptionNotifier::processStoredDiscoveries()
{
    const Lifetime life(this);
    co_await fireNewVideoNotifications();
    if (!life)
        co_return;
    // The sources are read after the announcement, so the list is current when admission starts.
    const QList<SubscribedChannel> sources = co_await m_ports.store->getAllSubscriptions();
    if (life)
        co_await admitAutomaticDownloads(storedIdsOf(sources));
}

QCoro::Task<bool> ChannelSubscriptionNotifier::setWatchConfiguration(QString channelId,
                                                                     std::optional<SubscriptionAutoDownloadConfig> config,
                                                                     int lookbackHours, SubscriptionWatchMode mode)
{
    // Captured by value, so the arguments live as long as the command that uses them.
    auto pending = withLoadingState([=](ChannelSubscriptionRepository& r) {
        return r.setWatchConfiguration(channelId, config, lookbackHours, mode);
    });
    const Result<bool> result = co_await std::move(pending);
    co_return result.isSuccess();
}

// Goes past withLoadingState, so the screen shows no loading or error phase; a failure reaches the
// caller only as false.
QCoro::Task<bool> ChannelSubscriptionNotifier::setPaused(QString channelId, bool paused)
{
    auto pending = onRepository([=](ChannelSubscriptionRepository& r) { return r.setPaused(channelId, paused); });
    const Result<bool> result =
        co_await std::move(pending);
    co_return result.isSuccess();
}

// Leaves the phase alone, as setPaused does, and hands an empty id on to the repository as it is.
QCoro::Task<bool> ChannelSubscriptionNotifier::markAllSeen(std::optional<qint64> subscriptionId)
{
    auto pending = onRepository(
        [=](ChannelSubscriptionRepository& r) { return r.markDiscoveredItemsSeen(subscriptionId); });
    const Result<bool> result = co_await std::move(pending);
    co_return result.isSuccess();
}

// Hands back the store's own task: no repository is needed, the state is untouched, and nothing
// runs on this object afterwards.
QCoro::Task<> ChannelSubscriptionNotifier::markItemsSeen(QList<qint64> itemIds)
{
    return m_ports.store->markItemsSeenByIds(std::move(itemIds));
}

} // namespace korvel
