#pragma once

#include "features/assistant/domain/assistant_history.h"

#include "core/network/backend_dtos.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// One message of a session's preview.
struct AssistantMessagePreview {
    Q_GADGET
    QML_VALUE_TYPE(assistantMessagePreview)
    Q_PROPERTY(bool fromUser MEMBER fromUser)
    Q_PROPERTY(QString content MEMBER content)
public:
    bool fromUser = false;
    QString content;
};

class AssistantDesk;
class AssistantState;

// One session with its messages, read when made and again whenever the state
// says it changed; it goes with the view that made it, so the next view reads
// afresh. A reload keeps the current session until its answer arrives.
class AssistantSessionLoader final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the assistant's views")
    Q_PROPERTY(State loadState READ loadState NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY changed)
    Q_PROPERTY(QList<korvel::AssistantMessagePreview> previews READ previews NOTIFY changed)
public:
    enum class State { Loading, Failed, Ready };
    Q_ENUM(State)

    AssistantSessionLoader(std::shared_ptr<AssistantDesk> desk, AssistantState* state, QString sessionId,
                           QObject* parent = nullptr);

    QString sessionId() const { return m_sessionId; }
    State loadState() const { return m_state; }
    // The last session read; empty until one was.
    const SessionResponse& session() const { return m_session; }
    // The backend's title, empty when it has none.
    QString title() const { return shownSessionTitle(m_session.title); }
    // Empty until the session was read.
    QString status() const { return m_state == State::Ready ? m_session.status : QString(); }
    int messageCount() const { return m_session.messages ? int(m_session.messages->size()) : 0; }
    // The messages in order, each told apart as the user's when its role is exactly "user".
    QList<AssistantMessagePreview> previews() const;

    void reload();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();

    std::shared_ptr<AssistantDesk> m_desk;
    QString m_sessionId;
    SessionResponse m_session;
    State m_state = State::Loading;
    bool m_loading = false;
    bool m_again = false;
};

} // namespace korvel
