#pragma once

#include "features/assistant/domain/assistant_history.h"
#include "features/assistant/presentation/assistant_parts.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

class AssistantSessionLoader;
class AssistantState;

// The history's sessions, filtered by the kept search text and filter and
// grouped by date; one row per session, its group's key as its section. The
// list is read when the history is shown and whenever the state says it
// changed; filtering works on the list read and asks nothing.
class AssistantHistoryModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AssistantScreenModel")
    Q_PROPERTY(State loadState READ loadState NOTIFY loadStateChanged)
    Q_PROPERTY(korvel::AssistantSessionLoader* selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedCreatedText READ selectedCreatedText NOTIFY selectedChanged)
public:
    enum class State { Loading, Failed, Ready };
    Q_ENUM(State)
    enum Role { sessionIdRole = Qt::UserRole + 1, titleRole, escalatedRole, activeRole, timeRole, groupRole };

    AssistantHistoryModel(AssistantParts parts, AssistantState* state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    State loadState() const { return m_loadState; }
    // The selected session's details, or null without a selection.
    AssistantSessionLoader* selected() const { return m_selected; }
    QString selectedCreatedText() const;

    Q_INVOKABLE void reload();

Q_SIGNALS:
    void loadStateChanged();
    void selectedChanged();

private:
    struct Row {
        SessionListResponse session;
        SessionDateGroup group;
    };
    QCoro::Task<> load();
    void refilter();
    void follow();
    CountedText counted() const;

    AssistantParts m_parts;
    AssistantState* m_state;
    QList<SessionListResponse> m_sessions;
    QList<Row> m_rows;
    AssistantSessionLoader* m_selected = nullptr;
    State m_loadState = State::Loading;
    bool m_loading = false;
    bool m_again = false;
};

} // namespace korvel
