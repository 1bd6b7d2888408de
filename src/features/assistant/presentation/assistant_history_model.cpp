/*
 * Reads the session list from the desk into m_sessions and derives the visible rows from it, so a
 * change of search text or filter rebuilds rows without a new read. Reads run one at a time, with
 * requests made meanwhile folded into one further pass. Separately, it holds a detail loader for
 * the selected session and swaps it as the selection in the shared state changes.
 */
#include "features/assistant/presentation/assistant_history_model.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/assistant/domain/assistant_desk.h"
#include "features/assistant/presentation/assistant_session_loader.h"
#include "features/assistant/presentation/assistant_state.h"

namespace korvel {

AssistantHistoryModel::AssistantHistoryModel(AssistantParts parts, AssistantState* state, QObject* parent)
    : QAbstractListModel(parent)
    , m_parts(std::move(parts))
    , m_state(state)
{
    m_parts.require();
    connect(m_state, &AssistantState::searchQueryChanged, this, &AssistantHistoryModel::refilter);
    connect(m_state, &AssistantState::historyFilterChanged, this, &AssistantHistoryModel::refilter);
    connect(m_state, &AssistantState::sessionsInvalidated, this, &AssistantHistoryModel::reload);
    connect(m_state, &AssistantState::selectedSessionIdChanged, this, &AssistantHistoryModel::follow);
    // The signals tell only of later changes, so the current selection and the first list are
    // fetched by hand.
    follow();
    reload();
}

int AssistantHistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant AssistantHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case sessionIdRole: return row.session.id;
    case titleRole: return shownSessionTitle(row.session.title);
    case escalatedRole: return row.session.status == QLatin1String("escalated");
    case activeRole: return row.session.status == QLatin1String("active");
    // The time text is worked out on each read, while the group below was fixed when refilter last
    // ran.
    case timeRole: return sessionCardTime(row.session.updatedAt, m_parts.now(), counted());
    case groupRole: return sessionGroupKey(row.group);
    default: return {};
    }
}

QHash<int, QByteArray> AssistantHistoryModel::roleNames() const
{
    return {{sessionIdRole, "sessionId"}, {titleRole, "title"}, {escalatedRole, "escalated"},
            {activeRole, "active"},       {timeRole, "time"},   {groupRole, "group"}};
}

QString AssistantHistoryModel::selectedCreatedText() const
{
    return m_selected ? sessionDateLine(m_selected->session().createdAt, m_parts.now(), counted()) : QString();
}

CountedText AssistantHistoryModel::counted() const
{
    // The returned function holds this, so it must not outlive the model; callers here pass it
    // straight into a formatting call.
    return [this](const QString& key, qint64 count) { return m_parts.countedText(key, count); };
}

void AssistantHistoryModel::reload()
{
    if (m_loading) {
        // Three calls during one read lead to a single further read, not three.
        m_again = true;
        return;
    }
    m_loading = true;
    detach(load(), this);
}

QCoro::Task<> AssistantHistoryModel::load()
{
    const Lifetime life(this);
    do {
        // Cleared before the read, not after it, so that a reload asked for during the wait is
        // still seen by the loop condition.
        m_again = false;
        const std::shared_ptr<AssistantDesk> desk = m_parts.desk;
        auto reading = desk->sessions();
        Result<QList<SessionListResponse>> read = co_await std::move(reading);
        if (!life)
            co_return;
        const State state = read.isSuccess() ? State::Ready : State::Failed;
        // A failed read empties the list, so rows from an earlier success do not stay beside the
        // Failed state.
        m_sessions = read.isSuccess() ? read.dataOrThrow() : QList<SessionListResponse>();
        refilter();
        // The rows are already rebuilt when a view hears of the new state. A later reload does not
        // go back to Loading; that state lasts only until the first read ends.
        if (state != m_loadState) {
            m_loadState = state;
            Q_EMIT loadStateChanged();
        }
    } while (m_again);
    m_loading = false;
}

void AssistantHistoryModel::refilter()
{
    beginResetModel();
    m_rows.clear();
    const QList<SessionGroup> groups
        = groupSessions(filterSessions(m_sessions, m_state->searchQuery(), m_state->filter()), m_parts.now());
    for (const SessionGroup& group : groups)
        for (const SessionListResponse& session : group.sessions)
            m_rows.append({session, group.group});
    endResetModel();
}

void AssistantHistoryModel::follow()
{
    const QString id = m_state->selectedSessionId();
    // Selecting the same session again keeps its loader and what it has read.
    if (m_selected && m_selected->sessionId() == id)
        return;
    // Deferred deletion keeps the old loader valid while views move to the new one on
    // selectedChanged.
    if (m_selected)
        m_selected->deleteLater();
    m_selected = id.isEmpty() ? nullptr : new AssistantSessionLoader(m_parts.desk, m_state, id, this);
    if (m_selected)
        connect(m_selected, &AssistantSessionLoader::changed, this, &AssistantHistoryModel::selectedChanged);
    Q_EMIT selectedChanged();
}

} // namespace korvel
