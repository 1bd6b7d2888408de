#include "features/support/presentation/contact_support_model.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace korvel {

namespace {
// Mail clients expect CRLF line breaks inside a mailto: body.
QString encodeMailtoField(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

ContactSupportModel::ContactSupportModel(QString recipient, QString subject, QString reportText, UrlOpener openUrl,
                                         QObject* parent)
    : QObject(parent)
    , m_recipient(std::move(recipient))
    , m_subject(std::move(subject))
    , m_reportText(std::move(reportText))
    , m_openUrl(std::move(openUrl))
{
}

void ContactSupportModel::setSubject(const QString& subject)
{
    if (subject == m_subject)
        return;
    m_subject = subject;
    Q_EMIT changed();
}

void ContactSupportModel::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT changed();
}

QUrl ContactSupportModel::mailtoUrl() const
{
    const QString message = m_message.trimmed();
    const QString body = message.isEmpty() ? m_reportText : message + QStringLiteral("\n\n") + m_reportText;
    return QUrl(QStringLiteral("mailto:") + m_recipient + QStringLiteral("?subject=") + encodeMailtoField(m_subject)
                    + QStringLiteral("&body=") + encodeMailtoField(body),
                QUrl::StrictMode);
}

void ContactSupportModel::send()
{
    if (m_closed)
        return;
    if (m_openUrl && m_openUrl(mailtoUrl())) {
        close();
        return;
    }
    m_sendError = QCoreApplication::translate("contactSupport",
                                              "No email app could be opened. Copy the report and send it to %1.")
                      .arg(m_recipient);
    Q_EMIT changed();
}

void ContactSupportModel::cancel() { close(); }

void ContactSupportModel::copyReport() const { QGuiApplication::clipboard()->setText(m_reportText); }

void ContactSupportModel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

} // namespace korvel
