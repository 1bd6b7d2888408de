#pragma once

#include "features/assistant/presentation/assistant_parts.h"
#include "core/platform/timer_source.h"

#include <QHash>
#include <vector>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

class AssistantMessagesModel;
class AssistantSessionLoader;
class AssistantState;

// One open chat: the session as the backend has it, its messages, sending
// the next one and copying an answer. A send shows nothing of its own: the
// session is read again once the backend has the message.
class AssistantChatModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AssistantScreenModel")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(korvel::AssistantSessionLoader* session READ session CONSTANT)
    Q_PROPERTY(korvel::AssistantMessagesModel* messages READ messages CONSTANT)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // How many of the three thinking dots pulse: they join 200 ms apart while a message is on its way.
    Q_PROPERTY(int dotsStarted READ dotsStarted NOTIFY dotsStartedChanged)
    Q_PROPERTY(QString createdText READ createdText NOTIFY sessionChanged)
public:
    AssistantChatModel(AssistantParts parts, AssistantState* state, QString sessionId, QObject* parent = nullptr);
    ~AssistantChatModel() override;

    QString sessionId() const { return m_sessionId; }
    AssistantSessionLoader* session() const { return m_session; }
    AssistantMessagesModel* messages() const { return m_messages; }
    bool sending() const { return m_sending; }
    int dotsStarted() const { return m_dotsStarted; }
    // The session's creation as its details show it.
    QString createdText() const;

    // Sends the trimmed text; blank text, or a send already running, sends nothing.
    Q_INVOKABLE void send(const QString& text);
    // The answer's raw text goes to the clipboard; the bubble reads copied for 2 s.
    Q_INVOKABLE void copy(const QString& messageId);

Q_SIGNALS:
    void sendingChanged();
    void dotsStartedChanged();
    void sessionChanged();
    // The backend did not take the message: the view may put the text back.
    void sendFailed(const QString& text);
    // A sent message was taken and the session is being read again.
    void sent();

private:
    QCoro::Task<> sendMessage(QString text);
    void setSending(bool sending);
    void setDotsStarted(int started);

    AssistantParts m_parts;
    AssistantState* m_state;
    QString m_sessionId;
    AssistantSessionLoader* m_session;
    AssistantMessagesModel* m_messages;
    QHash<QString, std::shared_ptr<TimerSource::Handle>> m_copiedTimers;
    std::vector<std::shared_ptr<TimerSource::Handle>> m_dotTimers;
    bool m_sending = false;
    int m_dotsStarted = 0;
};

} // namespace korvel
