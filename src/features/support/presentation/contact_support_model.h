#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

class ClipboardService;
class DesktopFiles;

// A mail to support: the user's words with the report, put on the clipboard
// first and then handed to the mail program through a mailto: link, so the
// message can be pasted when no mail program takes it.
class ContactSupportModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ContactSupportDialog::show")
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY changed)
    Q_PROPERTY(QString preview READ preview CONSTANT)
    Q_PROPERTY(bool previewOpen READ previewOpen WRITE setPreviewOpen NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool sendFailed READ sendFailed NOTIFY changed)
public:
    struct Parts {
        QString supportEmail;
        std::shared_ptr<ClipboardService> clipboard;
        std::shared_ptr<DesktopFiles> desktop;
        std::function<void(const QString& message)> success;
        std::function<void(const QString& message, std::chrono::milliseconds shown)> info;
    };
    // Every part is required; a missing one throws std::invalid_argument naming it.
    ContactSupportModel(Parts parts, QString reportText, QString initialSubject, QString failingUrl,
                        QObject* parent = nullptr);

    QString supportEmail() const { return m_parts.supportEmail; }
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject);
    QString description() const { return m_description; }
    void setDescription(const QString& description);
    QString descriptionError() const;
    // What goes with the description: the URL line and the report.
    QString preview() const;
    bool previewOpen() const { return m_previewOpen; }
    void setPreviewOpen(bool open);
    bool sending() const { return m_sending; }
    bool sendFailed() const { return m_sendFailed; }

    QString subjectLine() const;
    QString body() const;
    QString mailtoLink() const;
    // encodeURIComponent's set: all but letters, digits and -_.!~*'() is percent-encoded.
    static QString encodeComponent(const QString& text);

    // Copies the message, then opens the mail program; closes unless neither worked.
    Q_INVOKABLE void send();
    Q_INVOKABLE void copyMessage();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    // Once, when the dialog is done.
    void closed();

private:
    QCoro::Task<> sendMessage();
    QCoro::Task<> copy();
    void close();

    Parts m_parts;
    QString m_reportText;
    QString m_failingUrl;
    QString m_subject;
    QString m_description;
    bool m_previewOpen = false;
    bool m_sendAttempted = false;
    bool m_sending = false;
    bool m_sendFailed = false;
    bool m_closed = false;
};

} // namespace korvel
