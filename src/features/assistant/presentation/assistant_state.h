#pragma once

#include "features/assistant/domain/assistant_history.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// What the assistant keeps for the life of the process: the view mode, the
// open chat, the history's search text, filter and selection. Leaving the
// destination and coming back finds them as they were. Sessions themselves
// are read afresh by loaders that go with their views; the refresh signals
// tell every live loader to read again.
class AssistantState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the assistant's host")
    Q_PROPERTY(ViewMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString activeSessionId READ activeSessionId WRITE setActiveSessionId NOTIFY activeSessionIdChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(HistoryFilter historyFilter READ historyFilter WRITE setHistoryFilter NOTIFY historyFilterChanged)
    Q_PROPERTY(QString selectedSessionId READ selectedSessionId WRITE setSelectedSessionId NOTIFY selectedSessionIdChanged)
public:
    enum class ViewMode { Welcome, Chat, History };
    Q_ENUM(ViewMode)
    enum class HistoryFilter { All, Active, Escalated };
    Q_ENUM(HistoryFilter)

    explicit AssistantState(QObject* parent);

    ViewMode mode() const { return m_mode; }
    void setMode(ViewMode mode);
    // Empty for none.
    QString activeSessionId() const { return m_activeSessionId; }
    void setActiveSessionId(const QString& id);
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    HistoryFilter historyFilter() const { return m_historyFilter; }
    AssistantHistoryFilter filter() const { return AssistantHistoryFilter(int(m_historyFilter)); }
    void setHistoryFilter(HistoryFilter filter);
    QString selectedSessionId() const { return m_selectedSessionId; }
    void setSelectedSessionId(const QString& id);

    void invalidateSessions() { Q_EMIT sessionsInvalidated(); }
    void invalidateSession(const QString& id) { Q_EMIT sessionInvalidated(id); }

Q_SIGNALS:
    void modeChanged();
    void activeSessionIdChanged();
    void searchQueryChanged();
    void historyFilterChanged();
    void selectedSessionIdChanged();
    void sessionsInvalidated();
    void sessionInvalidated(const QString& id);

private:
    ViewMode m_mode = ViewMode::Welcome;
    QString m_activeSessionId;
    QString m_searchQuery;
    HistoryFilter m_historyFilter = HistoryFilter::All;
    QString m_selectedSessionId;
};

} // namespace korvel
