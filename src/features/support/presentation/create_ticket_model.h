#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class SupportScreenActions;
class SupportTicketDesk;

// The new-ticket dialog: subject, category, message and the recent log,
// sent to the support team. A refused ticket keeps everything typed.
class CreateTicketModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by CreateTicketDialog")
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(int categoryIndex READ categoryIndex WRITE setCategoryIndex NOTIFY changed)
    Q_PROPERTY(QStringList categoryLabels READ categoryLabels CONSTANT)
    Q_PROPERTY(bool attachLogs READ attachLogs WRITE setAttachLogs NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString subjectError READ subjectError NOTIFY changed)
    Q_PROPERTY(QString messageError READ messageError NOTIFY changed)
public:
    struct Draft {
        QString subject;
        QString message;
        // "general", "billing", "technical" or "feature_request".
        QString category = QStringLiteral("general");
    };
    CreateTicketModel(std::shared_ptr<SupportTicketDesk> desk, std::shared_ptr<SupportScreenActions> notices,
                      Draft draft, QObject* parent = nullptr);

    static const QStringList& categoryIds();

    QString subject() const { return m_draft.subject; }
    void setSubject(const QString& subject);
    QString message() const { return m_draft.message; }
    void setMessage(const QString& message);
    int categoryIndex() const;
    void setCategoryIndex(int index);
    QString category() const { return m_draft.category; }
    QStringList categoryLabels() const;
    bool attachLogs() const { return m_attachLogs; }
    void setAttachLogs(bool attach);
    bool submitting() const { return m_submitting; }
    QString subjectError() const { return m_subjectError; }
    QString messageError() const { return m_messageError; }

    // Checks the fields, then sends; closes once the backend made the ticket.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    // Once, after the backend made the ticket (also when the dialog is gone).
    void created();
    void closed();

private:
    QCoro::Task<> send();
    void close();

    std::shared_ptr<SupportTicketDesk> m_desk;
    std::shared_ptr<SupportScreenActions> m_notices;
    Draft m_draft;
    bool m_attachLogs = true;
    bool m_submitting = false;
    bool m_closed = false;
    QString m_subjectError;
    QString m_messageError;
};

} // namespace korvel
