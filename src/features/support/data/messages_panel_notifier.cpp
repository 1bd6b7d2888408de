/*
 * Builds each new panel state on a copy of the current one or on a fresh one, and publishes it
 * with a single setState, so watchers see no half-made change. Both ways of opening ask
 * messagesEnabled at the time of the call; when it says no, the support screen opens and the panel
 * state stays untouched.
 */
#include "features/support/data/messages_panel_notifier.h"

namespace korvel {

MessagesPanelNotifier::MessagesPanelNotifier(Deps deps, QObject* parent)
    : MessagesPanel(MessagesPanelState{}, parent)
    , m_deps(std::move(deps))
{
}

void MessagesPanelNotifier::open()
{
    if (!m_deps.messagesEnabled()) {
        m_deps.openSupportScreen();
        return;
    }
    MessagesPanelState next = state();
    next.open = true;
    setState(std::move(next));
}

void MessagesPanelNotifier::openWithCard(DeviceCardDto card, QString failureId)
{
    if (!m_deps.messagesEnabled()) {
        m_deps.openSupportScreen();
        return;
    }
    // Starts from a fresh state, not the current one, so a mineDifferent mark set for an earlier
    // message does not carry over to this card.
    MessagesPanelState next;
    next.open = true;
    next.failureId = std::move(failureId);
    next.card = std::move(card);
    next.kind = QStringLiteral("problem");
    setState(std::move(next));
}

void MessagesPanelNotifier::close()
{
    MessagesPanelState next = state();
    next.open = false;
    setState(std::move(next));
}

void MessagesPanelNotifier::setKind(const QString& kind)
{
    MessagesPanelState next = state();
    next.kind = kind;
    setState(std::move(next));
}

void MessagesPanelNotifier::setMineDifferent(bool different)
{
    MessagesPanelState next = state();
    next.mineDifferent = different;
    setState(std::move(next));
}

void MessagesPanelNotifier::removeCard()
{
    MessagesPanelState next = state();
    next.card.reset();
    next.mineDifferent = false;
    setState(std::move(next));
}

void MessagesPanelNotifier::sent()
{
    MessagesPanelState next;
    // Only whether the panel is open survives; the rest returns to its defaults.
    next.open = state().open;
    setState(std::move(next));
}

} // namespace korvel
