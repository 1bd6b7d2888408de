#include "features/assistant/presentation/assistant_state.h"

namespace korvel {

namespace {

template <class T, class Signal> void assign(AssistantState* state, T& field, const T& value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(state->*changed)();
}

} // namespace

AssistantState::AssistantState(QObject* parent)
    : QObject(parent)
{
}

void AssistantState::setMode(ViewMode mode) { assign(this, m_mode, mode, &AssistantState::modeChanged); }

void AssistantState::setActiveSessionId(const QString& id)
{
    assign(this, m_activeSessionId, id, &AssistantState::activeSessionIdChanged);
}

void AssistantState::setSearchQuery(const QString& query)
{
    assign(this, m_searchQuery, query, &AssistantState::searchQueryChanged);
}

void AssistantState::setHistoryFilter(HistoryFilter filter)
{
    assign(this, m_historyFilter, filter, &AssistantState::historyFilterChanged);
}

void AssistantState::setSelectedSessionId(const QString& id)
{
    assign(this, m_selectedSessionId, id, &AssistantState::selectedSessionIdChanged);
}

} // namespace korvel
