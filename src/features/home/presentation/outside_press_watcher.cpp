/*
 * Filters the events of the target's window and reports presses that fall outside the target. Both
 * setters and the target's own window changes lead to watch(), which keeps the filter on one
 * window at most, and eventFilter() then tests each press.
 */
#include "features/home/presentation/outside_press_watcher.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace korvel {

void OutsidePressWatcher::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    // Without this, window changes of the old target would still call watch().
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target)
        connect(m_target, &QQuickItem::windowChanged, this, &OutsidePressWatcher::watch);
    watch();
    Q_EMIT targetChanged();
}

void OutsidePressWatcher::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    watch();
    Q_EMIT activeChanged();
}

// Only an active watcher listens, so an idle one costs the window nothing.
void OutsidePressWatcher::watch()
{
    QQuickWindow* window = m_active && m_target ? m_target->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool OutsidePressWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_target && m_target->isVisible()) {
        // The press comes in scene coordinates and contains() expects the item's own, so it is
        // mapped first.
        const QPointF at = m_target->mapFromScene(static_cast<QMouseEvent*>(event)->scenePosition());
        if (!m_target->contains(at))
            Q_EMIT pressedOutside();
    }
    // The base class returns false, so the press still reaches whatever it landed on.
    return QObject::eventFilter(watched, event);
}

} // namespace korvel
