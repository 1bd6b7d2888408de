/*
 * Keeps this object's signal connections on the notifier and the watch that the container
 * currently holds. Both value listeners lead to scheduleAttach(), which folds a burst of notices
 * into one attach() on the next event loop turn. attach() swaps in whichever object is new and
 * then emits changed(), so views read followed() and busy() again.
 */
#include "features/youtube_search/wiring/container_explore_following.h"

#include <QTimer>

namespace korvel {

ContainerExploreFollowing::ContainerExploreFollowing(CurrentValue<ChannelSubscriptionNotifier> notifier,
                                                     CurrentValue<Followed> followed)
    : m_notifierValue(std::move(notifier))
    , m_followedValue(std::move(followed)) {
    m_notifierListener = m_notifierValue.listen([this] { scheduleAttach(); });
    m_followedListener = m_followedValue.listen([this] { scheduleAttach(); });
    attach();
}

// The listeners capture a bare this, so they must go before the object does. A timer still pending
// needs no such care, since Qt drops it with its context object.
ContainerExploreFollowing::~ContainerExploreFollowing() {
    m_notifierValue.unlisten(m_notifierListener);
    m_followedValue.unlisten(m_followedListener);
}

void ContainerExploreFollowing::scheduleAttach() {
    if (m_attachQueued)
        return;
    m_attachQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before attach(), so a notice raised while it runs queues another pass.
        m_attachQueued = false;
        attach();
    });
}

void ContainerExploreFollowing::attach() {
    if (auto notifier = m_notifierValue(); notifier != m_notifier) {
        // The old object may live on elsewhere, and would go on firing changed() here if left
        // connected.
        if (m_notifier)
            disconnect(m_notifier.get(), nullptr, this, nullptr);
        m_notifier = std::move(notifier);
        connect(m_notifier.get(), &StateNotifierBase::stateChanged, this, &ExploreFollowingSource::changed);
    }
    if (auto followed = m_followedValue(); followed != m_followed) {
        if (m_followed)
            disconnect(m_followed.get(), nullptr, this, nullptr);
        m_followed = std::move(followed);
        connect(m_followed.get(), &FollowingWatchSignal::changed, this, &ExploreFollowingSource::changed);
    }
    Q_EMIT changed();
}

std::optional<QList<SubscribedChannel>> ContainerExploreFollowing::followed() const {
    // No watch and a watch in error both read as nullopt, which differs from an empty list.
    if (!m_followed || m_followed->error())
        return std::nullopt;
    return m_followed->value();
}

bool ContainerExploreFollowing::busy() const {
    return m_notifier && m_notifier->state().loading();
}

QCoro::Task<Result<bool>> ContainerExploreFollowing::subscribe(ChannelInfo info) {
    // The followed sources are a watch of the database: the new source
    // reaches every view with the watch's next delivery.
    return m_notifier->subscribe(std::move(info));
}

} // namespace korvel
