/*
 * Builds the two keyed values a failed download's card reads: its advice, and whether its sign-in
 * offer is suppressed. Each provider makes one compute function, seeds a cell with its result and
 * runs it again whenever a source signals, so readers see a plain value and need not know the
 * sources. The compute functions hold the notifiers weakly and fall back to empty advice or false
 * once one is gone.
 */
#include "features/incidents/domain/incident_card_providers.h"

#include "core/auth/platform_cookie.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/data/incident_rows.h"
#include "features/incidents/domain/incident_providers.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"

#include <algorithm>

namespace korvel {

namespace {

// Sets the cell to `compute` after every emission of the source's signal.
// The connection lives inside the cell, so `compute` holds its sources
// weakly.
template <class T, class Source, class Signal, class Compute>
void recomputeOn(StateCell<T>& cell, Source* source, Signal signal, Compute compute)
{
    // The cell is also the connection's context object, so Qt drops the connection when the cell
    // is destroyed and the raw target pointer cannot outlive it.
    QObject::connect(source, signal, &cell, [target = &cell, compute] { target->set(compute()); });
}

bool cookiesFor(const AsyncValue<QList<PlatformCookie>>& cookies, const QString& site)
{
    // Cookies that have no value yet count as no cookies; the answer is computed again when their
    // load settles.
    if (!cookies.value())
        return false;
    const QString wanted = site.toLower();
    return std::any_of(cookies.value()->begin(), cookies.value()->end(),
                       [&wanted](const PlatformCookie& cookie) { return cookie.platform.toLower() == wanted; });
}

} // namespace

const ProviderFamily<StateCell<CardAdvice>, CardAdviceKey> cardAdviceProvider(
    QStringLiteral("cardAdviceProvider"), [](ProviderRef& ref, const CardAdviceKey& key) {
        const auto advice = ref.watchShared(failureAdviceProvider);
        const auto feed = ref.watchShared(feedAdviceProvider);
        const auto compute = [weak = std::weak_ptr(advice), key] {
            const auto notifier = weak.lock();
            const auto& [defaultId, downloadKey, errorCode] = key;
            return notifier ? notifier->adviceFor(defaultId, downloadKey, errorCode) : CardAdvice{};
        };
        // The cell starts with a computed value, so a reader has the right advice before any
        // source has signalled.
        auto cell = std::make_shared<StateCell<CardAdvice>>(compute());
        recomputeOn(*cell, advice.get(), &StateNotifierBase::stateChanged, compute);
        recomputeOn(*cell, feed.get(), &StateNotifierBase::stateChanged, compute);
        return cell;
    });

const ProviderFamily<StateCell<bool>, QString> signInSuppressedProvider(
    QStringLiteral("signInSuppressedProvider"), [](ProviderRef& ref, const QString& failureId) {
        const auto rows = ref.watchShared(incidentRowsProvider);
        const auto local = ref.watchShared(supportLocalProvider);
        const auto feed = ref.watchShared(incidentFeedProvider);
        const auto cookies = ref.watchShared(allPlatformCookiesProvider);
        const auto clock = ref.watchShared(clockProvider);
        // The clock is held strongly, unlike the notifiers that own the connections. Its time is
        // read during a compute, so passing time alone does not change the cell; the next signal
        // does.
        const auto compute = [weakRows = std::weak_ptr(rows), weakLocal = std::weak_ptr(local),
                              weakFeed = std::weak_ptr(feed), weakCookies = std::weak_ptr(cookies), clock,
                              failureId] {
            const auto rows = weakRows.lock();
            const auto local = weakLocal.lock();
            const auto feed = weakFeed.lock();
            const auto cookies = weakCookies.lock();
            if (!rows || !local || !feed || !cookies)
                return false;
            const QList<FailedRow>& failed = rows->failed();
            // The search runs from the end, so the last row with this id wins: for ids a, b, a and
            // a wanted a, it finds the third.
            const auto row = std::find_if(failed.rbegin(), failed.rend(),
                                          [&failureId](const FailedRow& r) { return r.id == failureId; });
            // Any failure other than botWall leaves the sign-in offer alone, whatever the cookies
            // or incidents say.
            if (row == failed.rend() || row->code != QLatin1String("botWall"))
                return false;
            const SupportLocalState& state = local->state();
            const std::optional<FailureFacts> facts = state.failureFacts(failureId);
            const bool mineDifferent = state.mineDifferent.contains(failureId);
            // Without recorded facts for the failure, the download counts as made without a proxy.
            const bool proxy = facts && facts->proxy;
            const std::optional<IncidentDto> incident = incidentForRow(*row, feed->state(), facts, mineDifferent, proxy);
            return suppressSignIn(cookiesFor(*cookies, row->site), incident, mineDifferent, clock->now(), proxy, *row);
        };
        auto cell = std::make_shared<StateCell<bool>>(compute());
        recomputeOn(*cell, rows.get(), &IncidentRows::changed, compute);
        recomputeOn(*cell, local.get(), &StateNotifierBase::stateChanged, compute);
        recomputeOn(*cell, feed.get(), &StateNotifierBase::stateChanged, compute);
        recomputeOn(*cell, &cookies->settled(), &FlightSignal::done, compute);
        return cell;
    });

} // namespace korvel
