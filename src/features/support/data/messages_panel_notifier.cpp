#include "features/support/data/messages_panel_notifier.h"

namespace korvel {

MessagesPanelNotifier::MessagesPanelNotifier(Deps deps, QObject* parent)
    : StateNotifier(MessagesPanelState{}, parent)
    , m_deps(std::move(deps))
{
}

void MessagesPanelNotifier::open()
{
    if (!m_deps.messagesEnabled()) {
        m_deps.openSupportScreen();
        return;
    }
    setState(MessagesPanelState{true, {}, std::nullopt});
}

void MessagesPanelNotifier::openWithCard(DeviceCardDto card, QString failureId)
{
    if (!m_deps.messagesEnabled()) {
        m_deps.openSupportScreen();
        return;
    }
    setState(MessagesPanelState{true, std::move(failureId), std::move(card)});
}

void MessagesPanelNotifier::close()
{
    setState(MessagesPanelState{});
}

} // namespace korvel
