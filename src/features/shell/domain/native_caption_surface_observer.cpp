/*
 * Turns route changes and the shell's exposure into on/off requests for the injected switch. The
 * route methods and the exposure setter update the state and then call sync(), which queues a
 * request only when the decision differs from the last one asked for. A single drain() awaits the
 * queued requests in order.
 */
#include "features/shell/domain/native_caption_surface_observer.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>

namespace korvel {

NativeCaptionSurfaceObserver::NativeCaptionSurfaceObserver(Switch captionSurfaceSwitch, QObject* parent)
    : QObject(parent)
    , m_switch(std::move(captionSurfaceSwitch))
{
}

void NativeCaptionSurfaceObserver::didPush(Route route)
{
    if (m_routes.isEmpty() && !m_root)
        m_root = route;
    // A route pushed again moves to the end instead of counting twice.
    m_routes.removeAll(route);
    m_routes.append(route);
    sync();
}

void NativeCaptionSurfaceObserver::didPop(Route route)
{
    m_routes.removeAll(route);
    if (route == m_root)
        m_root = nullptr;
    sync();
}

void NativeCaptionSurfaceObserver::didReplace(Route newRoute, Route oldRoute)
{
    const qsizetype at = oldRoute ? m_routes.indexOf(oldRoute) : -1;
    if (at >= 0)
        m_routes[at] = newRoute;
    else
        m_routes.append(newRoute);
    if (oldRoute && oldRoute == m_root)
        m_root = newRoute;
    sync();
}

void NativeCaptionSurfaceObserver::setShellSurfaceExposed(bool exposed)
{
    if (exposed == m_exposed)
        return;
    m_exposed = exposed;
    sync();
}

void NativeCaptionSurfaceObserver::sync()
{
    const bool desired = m_exposed && m_routes.size() == 1 && m_routes.first() == m_root;
    // The empty optional equals neither value, so the first sync() sends a request even for off.
    if (m_lastRequested == desired)
        return;
    m_lastRequested = desired;
    m_pending.append(desired);
    // A running drain() picks up what was just appended; starting a second one would let switch
    // calls overlap.
    if (!m_draining)
        detach(drain(), this);
}

QCoro::Task<> NativeCaptionSurfaceObserver::drain()
{
    const Lifetime life(this);
    m_draining = true;
    while (!m_pending.isEmpty()) {
        const bool desired = m_pending.takeFirst();
        bool failed = false;
        try {
            auto request = m_switch(desired);
            co_await std::move(request);
        } catch (...) {
            failed = true;
        }
        // The observer may have been destroyed during the await, so this check comes before any
        // member is touched.
        if (!life)
            co_return;
        // A refused request is asked for again the next time it is wanted.
        if (failed && m_lastRequested == desired)
            m_lastRequested.reset();
    }
    m_draining = false;
}

} // namespace korvel
