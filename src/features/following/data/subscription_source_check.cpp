/*
 * Checks followed sources for new uploads, singly or over the whole list. A check lists the
 * source, looks for the last known upload in that listing, marks what lies above it as new and
 * hands the entries to the local data source for reconciliation. Errors on that path are caught in
 * checkChannelOnce, stored as a short code with a retry time, and returned as a failed result. The
 * checks share the set of ids in flight, and each coroutine holds the repository alive across its
 * waits.
 */
#include "features/following/data/channel_subscription_repository.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QScopeGuard>
#include <array>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr std::chrono::milliseconds kCheckAllPause{500};

// Rethrows the error to sort it by type, so it must hold an exception. A type or kind not named
// here leaves its catch block and gets the general code at the end.
QString checkFailureCode(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GalleryDlException& e) {
        if (e.type() == GalleryDlErrorType::loginRequired)
            return u"authentication_required"_s;
    } catch (const AppException& e) {
        if (e.kind() == AppException::Kind::network)
            return u"network"_s;
        if (e.kind() == AppException::Kind::validation)
            return u"invalid_subscription"_s;
    } catch (...) {
    }
    return u"source_check_failed"_s;
}

// The shortest wait after a failure, chosen by the failures recorded before this one: 1, 3, 6,
// then 12 hours from the fourth failure on.
std::chrono::hours checkBackoff(int failuresBefore)
{
    if (failuresBefore <= 0)
        return std::chrono::hours(1);
    if (failuresBefore == 1)
        return std::chrono::hours(3);
    if (failuresBefore == 2)
        return std::chrono::hours(6);
    return std::chrono::hours(12);
}

qsizetype indexOfEntry(const QList<PlaylistVideo>& entries, const QString& id)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id)
            return i;
    }
    return -1;
}

// Blank ids are dropped because the cursor search and the duplicate test below compare ids; order
// is kept.
QList<PlaylistVideo> entriesWithIds(const QList<PlaylistVideo>& listed)
{
    QList<PlaylistVideo> out;
    for (const PlaylistVideo& entry : listed) {
        if (!entry.id.trimmed().isEmpty())
            out.append(entry);
    }
    return out;
}

} // namespace

// A call for a channel already being checked answers success with zero new items at once, without
// waiting for the running check.
QCoro::Task<Result<SubscriptionCheckResult>> ChannelSubscriptionRepositoryImpl::checkChannel(
    QString channelId, SubscriptionScanSchedule schedule)
{
    if (m_inFlightChecks.contains(channelId))
        co_return Result<SubscriptionCheckResult>::success({});
    auto self = shared_from_this();
    m_inFlightChecks.insert(channelId);
    // Runs on every way out, an exception included; an id left in the set would turn later checks
    // of this channel into empty successes.
    const auto leave = qScopeGuard([self, channelId] { self->m_inFlightChecks.remove(channelId); });
    co_return co_await checkChannelOnce(channelId, scheduleInterval(schedule));
}

QCoro::Task<Result<SubscriptionCheckResult>> ChannelSubscriptionRepositoryImpl::checkChannelOnce(
    QString channelId, std::optional<std::chrono::seconds> interval)
{
    auto self = shared_from_this();
    const QDateTime at = now();
    const Caught<SubscriptionCheckResult> checked = co_await caught(listAndReconcile(channelId, interval, at));
    if (checked.isFailure())
        co_await recordFailure(channelId, interval, at, checked.exceptionOrNull());
    co_return checked;
}

// Retries after the longer of schedule and backoff: hourly with two earlier failures gives max(1,
// 6) = 6 hours, daily with five gives max(24, 12) = 24. The manual schedule gets no next time.
QCoro::Task<> ChannelSubscriptionRepositoryImpl::recordFailure(QString channelId,
                                                               std::optional<std::chrono::seconds> interval,
                                                               QDateTime at, std::exception_ptr error)
{
    auto self = shared_from_this();
    const std::optional<SubscribedChannel> source = co_await m_c.localDataSource->getByChannelId(channelId);
    const std::chrono::seconds backoff = checkBackoff(source ? source->consecutiveFailureCount : 0);
    const std::optional<QDateTime> next =
        interval ? std::optional(at.addSecs(std::max(*interval, backoff).count())) : std::nullopt;
    co_await m_c.localDataSource->recordCheckFailure(at, channelId, checkFailureCode(error), next);
    appLogger().error(u"Followed channel check failed"_s, error);
}

// Throws for a missing source or a blank address, which checkChannelOnce records as a failure; a
// paused source answers zero and stores nothing.
QCoro::Task<SubscriptionCheckResult> ChannelSubscriptionRepositoryImpl::listAndReconcile(
    QString channelId, std::optional<std::chrono::seconds> interval, QDateTime at)
{
    auto self = shared_from_this();
    const std::optional<SubscribedChannel> source = co_await m_c.localDataSource->getByChannelId(channelId);
    if (!source)
        throw AppException::validation(u"Followed channel no longer exists"_s);
    if (source->isPaused)
        co_return SubscriptionCheckResult{};
    if (source->webpageUrl.trimmed().isEmpty())
        throw AppException::validation(u"Followed channel has no source URL"_s);
    const std::optional<QString> proxyUrl = proxy();

    const ChannelListing first = co_await loadSubscriptionSource(*source, kFirstPageEnd, proxyUrl, 0);
    const qsizetype firstCount = first.second.size();
    QList<PlaylistVideo> entries = entriesWithIds(first.second);
    const std::optional<QString> cursor = source->latestVideoId;
    qsizetype cursorIndex = cursor ? indexOfEntry(entries, *cursor) : -1;
    // Asked only when a cursor exists. A pending backfill requests the deeper listing even if the
    // cursor was already found.
    const bool backfill = cursor && co_await m_c.localDataSource->needsPublishedDateBackfill(channelId);

    std::optional<QString> warning;
    if (cursor && (cursorIndex == -1 || backfill)) {
        // With fewer entries than a full first page there is no reason to ask for a deeper one.
        if (entries.size() >= kFirstPageEnd) {
            const ChannelListing deeper =
                co_await loadSubscriptionSource(*source, kDeepPageEnd, proxyUrl, kDeepPageStart);
            // The ranges may overlap, or shift when an upload arrives between the requests, so ids
            // already listed are skipped.
            QSet<QString> known;
            for (const PlaylistVideo& entry : entries)
                known.insert(entry.id);
            for (const PlaylistVideo& entry : deeper.second) {
                if (entry.id.trimmed().isEmpty() || known.contains(entry.id))
                    continue;
                known.insert(entry.id);
                entries.append(entry);
            }
            cursorIndex = indexOfEntry(entries, *cursor);
        }
        // The placeholder cursor of an empty channel matches no real upload. While the list is
        // shorter than one page, that miss is expected and raises no warning.
        const bool emptyBaselineStillShort = *cursor == kEmptyChannelBaseline && entries.size() < kFirstPageEnd;
        if (cursorIndex == -1 && !emptyBaselineStillShort)
            warning = u"bounded_cursor_miss"_s;
    }

    // The source may have been unfollowed or paused during the listing, so it is read again before
    // anything is written.
    const std::optional<SubscribedChannel> current = co_await m_c.localDataSource->getByChannelId(channelId);
    if (!current || current->isPaused)
        co_return SubscriptionCheckResult{};
    const std::optional<QDateTime> next = interval ? std::optional(at.addSecs(interval->count())) : std::nullopt;

    ChannelSubscriptionLocalDataSource::Reconciliation r;
    r.channelId = channelId;
    r.now = at;
    r.nextCheckAt = next;
    // An empty listing keeps the old cursor, or passes the placeholder if there was none, and
    // still reconciles with the next check time.
    if (entries.isEmpty()) {
        r.latestVideoId = cursor.value_or(kEmptyChannelBaseline);
        co_await m_c.localDataSource->reconcileDiscovery(std::move(r));
        co_return SubscriptionCheckResult{};
    }
    // Entries are taken as newest first. Without a cursor, the follow date decides what is new.
    // With the cursor at index 2, entries 0 and 1 are new; at index 0, none. If it was not found,
    // positions below firstCount are new.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        bool isNew = false;
        if (!cursor)
            isNew = publishedAfterFollow(entries[i], source->subscribedAt);
        else if (cursorIndex != -1)
            isNew = i < cursorIndex;
        else
            isNew = i < firstCount;
        r.candidates.push_back(candidateOf(entries[i], source->channelId, source->webpageUrl, isNew));
    }
    r.latestVideoId = entries.first().id;
    r.latestVideoTitle = entries.first().title;
    r.latestVideoDate = publishedAtOf(entries.first());
    r.warningCode = warning;
    const QList<SubscriptionDiscoveredItem> fresh = co_await m_c.localDataSource->reconcileDiscovery(std::move(r));
    // Marked only after the reconciliation went through, so a failure there leaves the backfill
    // pending. A marker that cannot be saved is logged and does not fail the check.
    if (backfill) {
        const Caught<void> marked = co_await caught(m_c.localDataSource->markPublishedDateBackfillCompleted(channelId));
        if (marked.isFailure())
            appLogger().warning(u"Could not persist subscription date backfill marker"_s, marked.exceptionOrNull());
    }
    co_return SubscriptionCheckResult{int(fresh.size())};
}

// Works in pairs: five sources make rounds of 2, 2 and 1, with a pause between rounds.
QCoro::Task<Result<int>> ChannelSubscriptionRepositoryImpl::checkAllChannelsForNewVideos()
{
    auto self = shared_from_this();
    auto pending = runCatching<int>([self]() -> QCoro::Task<int> {
        const QList<SubscribedChannel> sources = co_await self->m_c.localDataSource->getAllSubscriptions();
        const SubscriptionScanSchedule schedule = co_await self->m_c.localDataSource->getScanSchedule();
        int total = 0;
        int failed = 0;
        for (qsizetype start = 0; start < sources.size(); start += 2) {
            if (start > 0)
                co_await self->m_c.timers->delay(kCheckAllPause);
            // A QCoro task starts running when called, so both checks are under way before the
            // first is awaited.
            auto first = self->checkChannel(sources[start].channelId, schedule);
            std::optional<QCoro::Task<Result<SubscriptionCheckResult>>> second;
            if (start + 1 < sources.size())
                second.emplace(self->checkChannel(sources[start + 1].channelId, schedule));
            const Result<SubscriptionCheckResult> a = co_await std::move(first);
            Result<SubscriptionCheckResult> b = Result<SubscriptionCheckResult>::success({});
            if (second)
                b = co_await std::move(*second);
            const std::array<const Result<SubscriptionCheckResult>*, 2> pair{&a, &b};
            for (const Result<SubscriptionCheckResult>* result : pair) {
                if (result->isSuccess())
                    total += result->dataOrThrow().newItemCount;
                else
                    ++failed;
            }
        }
        // A single failure fails the whole call and drops the total, but only after every source
        // had its turn; what the other checks stored stays.
        if (failed > 0)
            throw PlainException(u"Failed to check "_s + QString::number(failed) + u" of "_s
                                 + QString::number(sources.size()) + u" followed sources"_s);
        co_return total;
    });
    co_return co_await std::move(pending);
}

} // namespace korvel
