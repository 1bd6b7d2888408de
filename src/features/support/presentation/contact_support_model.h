#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// Opens a URL outside the application; false when nothing could open it.
using UrlOpener = std::function<bool(const QUrl&)>;

// The message to support that the contact dialog edits: the subject, the
// user's own words and the diagnostics report, sent through the mail client.
class ContactSupportModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ContactSupportDialog::show")
    Q_PROPERTY(QString recipient READ recipient CONSTANT)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(QString reportText READ reportText CONSTANT)
    Q_PROPERTY(QString sendError READ sendError NOTIFY changed)
public:
    ContactSupportModel(QString recipient, QString subject, QString reportText, UrlOpener openUrl,
                        QObject* parent = nullptr);

    QString recipient() const { return m_recipient; }
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    QString reportText() const { return m_reportText; }
    QString sendError() const { return m_sendError; }
    bool isClosed() const { return m_closed; }

    // mailto: the recipient, with the subject and the message followed by
    // the report as the body.
    QUrl mailtoUrl() const;

    // Hands the message to the mail client and closes; stays open with
    // sendError set when no mail client takes it.
    Q_INVOKABLE void send();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void copyReport() const;

Q_SIGNALS:
    void changed();
    // Once, when the dialog is done.
    void closed();

private:
    void close();

    QString m_recipient;
    QString m_subject;
    QString m_message;
    QString m_reportText;
    QString m_sendError;
    UrlOpener m_openUrl;
    bool m_closed = false;
};

} // namespace korvel
