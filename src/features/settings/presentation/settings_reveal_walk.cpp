#include "features/settings/presentation/settings_reveal_walk.h"

#include <algorithm>
#include <stdexcept>

namespace korvel {

SettingsRevealWalk::SettingsRevealWalk(std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    if (!m_clock)
        throw std::invalid_argument("SettingsRevealWalk needs a clock");
}

// Depth first, children in order; the first plain text that reads `label`.
QQuickItem* SettingsRevealWalk::findText(QQuickItem* under, const QString& label)
{
    if (!under)
        return nullptr;
    if (under->inherits("QQuickText") && under->property("text").toString() == label)
        return under;
    const QList<QQuickItem*> children = under->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findText(child, label))
            return found;
    }
    return nullptr;
}

bool SettingsRevealWalk::reveal(QQuickItem* page, QQuickItem* flickable, const QString& label)
{
    drop();
    QQuickItem* target = findText(page, label);
    if (!target || !flickable)
        return false;
    m_target = target;
    m_flickable = flickable;
    m_deadline = m_clock->now() + holdFor;
    scrollToTarget();
    Q_EMIT holdingChanged();
    return true;
}

void SettingsRevealWalk::follow()
{
    if (!holding())
        return;
    if (!m_flickable || m_clock->now() > m_deadline) {
        drop();
        return;
    }
    scrollToTarget();
}

void SettingsRevealWalk::drop()
{
    if (!holding())
        return;
    m_target.clear();
    Q_EMIT holdingChanged();
}

void SettingsRevealWalk::scrollToTarget()
{
    auto* content = m_flickable->property("contentItem").value<QQuickItem*>();
    if (!content)
        return;
    const double viewHeight = m_flickable->height();
    const double top = m_target->mapToItem(content, QPointF(0, 0)).y() - fromTop * viewHeight;
    const double end = std::max(0.0, m_flickable->property("contentHeight").toDouble() - viewHeight);
    m_flickable->setProperty("contentY", std::clamp(top, 0.0, end));
}

} // namespace korvel
