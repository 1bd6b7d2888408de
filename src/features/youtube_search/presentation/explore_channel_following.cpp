/*
 * Asks the source to subscribe to a channel and reports the outcome in a toast. A follow passes
 * the busy and already-followed checks, then runs as a detached coroutine. The followed list and
 * the busy flag stay in the source, whose change signal is relayed to the views.
 */
#include "features/youtube_search/presentation/explore_channel_following.h"

#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/youtube_search/domain/channel_card.h"

#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

ExploreChannelFollowing::ExploreChannelFollowing(std::shared_ptr<ExploreFollowingSource> source,
                                                 std::shared_ptr<const SnackBarHost> toasts, NamedTextLookup tr,
                                                 QObject* parent)
    : QObject(parent)
    , m_source(requiredPort(std::move(source), "ExploreChannelFollowing", "ExploreFollowingSource"))
    , m_toasts(requiredPort(std::move(toasts), "ExploreChannelFollowing", "SnackBarHost"))
    , m_tr(std::move(tr)) {
    if (!m_tr)
        throw std::invalid_argument("ExploreChannelFollowing needs its texts");
    connect(m_source.get(), &ExploreFollowingSource::changed, this, &ExploreChannelFollowing::changed);
}

// A list that is still loading or failed to read counts as not followed, so follow() goes ahead in
// that state.
bool ExploreChannelFollowing::isFollowed(const ChannelInfo& info) const {
    const std::optional<QList<SubscribedChannel>> followed = m_source->followed();
    return followed && ChannelCard::findSubscribedChannel(info, *followed).has_value();
}

void ExploreChannelFollowing::follow(ChannelInfo info, QPointer<QObject> view) {
    if (busy() || isFollowed(info))
        return;
    detach(run(std::move(info), std::move(view)), this);
}

QCoro::Task<> ExploreChannelFollowing::run(ChannelInfo info, QPointer<QObject> view) {
    const Lifetime life(this);
    const Result<bool> result = co_await m_source->subscribe(info);
    // Either this object or the asking view may have gone during the wait. That drops only the
    // toast, since the subscribe has already been answered, and no member may be touched before
    // this check.
    if (!life || !view)
        co_return;
    AppSnackBar* bar = m_toasts->snackBar();
    if (!bar)
        co_return;
    const QMap<QString, QString> channel{{u"channel"_s, info.title}};
    if (result.isFailure())
        bar->show(AppSnackBar::Error, m_tr(u"subscriptions.failedToSubscribe"_s, channel));
    else
        bar->show(AppSnackBar::Success, m_tr(u"subscriptions.subscribedTo"_s, channel));
}

} // namespace korvel
