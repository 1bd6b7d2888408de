#pragma once

#include "features/assistant/presentation/assistant_parts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace korvel {

class AssistantChatModel;
class AssistantHistoryModel;
class AssistantState;

// The assistant destination: which view shows, starting a chat, the open
// chat and the history (each made when it shows and gone when it does not,
// so their sessions are read afresh), and escalating a session to support.
class AssistantScreenModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(korvel::AssistantState* state READ state CONSTANT)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    Q_PROPERTY(bool escalating READ escalating NOTIFY escalatingChanged)
    // Whether the escalation dialog is on screen: a refusal is told only there.
    Q_PROPERTY(bool escalationOpen READ escalationOpen WRITE setEscalationOpen NOTIFY escalationOpenChanged)
    Q_PROPERTY(korvel::AssistantChatModel* chat READ chat NOTIFY chatChanged)
    Q_PROPERTY(korvel::AssistantHistoryModel* history READ history NOTIFY historyChanged)
public:
    explicit AssistantScreenModel(AssistantParts parts, QObject* parent = nullptr);
    ~AssistantScreenModel() override;

    AssistantState* state() const { return m_state; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool starting() const { return m_starting; }
    bool escalating() const { return m_escalating; }
    bool escalationOpen() const { return m_escalationOpen; }
    void setEscalationOpen(bool open);
    AssistantChatModel* chat() const;
    AssistantHistoryModel* history() const;

    // The greeting's translation key for the hour of the injected clock.
    Q_INVOKABLE QString greetingKey() const;
    // Opens a session with the trimmed text; blank text or a start already
    // running does nothing.
    Q_INVOKABLE void startNewChat(const QString& message);
    Q_INVOKABLE void switchToWelcome();
    Q_INVOKABLE void switchToHistory();
    Q_INVOKABLE void continueChat(const QString& sessionId);
    // Turns the session into a ticket with the trimmed subject.
    Q_INVOKABLE void escalate(const QString& sessionId, const QString& subject);

Q_SIGNALS:
    void shownChanged();
    void startingChanged();
    void escalatingChanged();
    void escalationOpenChanged();
    void chatChanged();
    void historyChanged();
    // The session could not be started: the view may put the question back.
    void startFailed(const QString& message);
    // The escalation is done; a dialog still open closes on success.
    void escalationFinished(bool succeeded);

private:
    QCoro::Task<> start(QString message);
    QCoro::Task<> escalateSession(QString sessionId, QString subject);
    void follow();

    AssistantParts m_parts;
    AssistantState* m_state;
    QPointer<AssistantChatModel> m_chat;
    QPointer<AssistantHistoryModel> m_history;
    bool m_shown = false;
    bool m_starting = false;
    bool m_escalating = false;
    bool m_escalationOpen = false;
};

} // namespace korvel
