/*
 * Holds the state of the support mail dialog and builds one message for both the clipboard and the
 * mailto: link. A send checks the description, copies the body, opens the link and then closes, or
 * stays open when both steps failed. Both coroutines can outlive the dialog, so they hold the
 * services themselves and check the model's lifetime before touching it again. Closing happens
 * once, whichever path gets there first.
 */
#include "features/support/presentation/contact_support_model.h"

#include "core/config/app_constants.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QUrl>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace korvel {

ContactSupportModel::ContactSupportModel(Parts parts, QString reportText, QString initialSubject, QString failingUrl,
                                         QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_reportText(std::move(reportText))
    , m_failingUrl(std::move(failingUrl))
    , m_subject(std::move(initialSubject))
{
    // The checks read m_parts because the argument has already been moved from.
    if (!m_parts.clipboard)
        throw std::invalid_argument("ContactSupportModel needs the clipboard");
    if (!m_parts.desktop)
        throw std::invalid_argument("ContactSupportModel needs the desktop's opener");
    if (!m_parts.success || !m_parts.info)
        throw std::invalid_argument("ContactSupportModel needs its toasts");
}

void ContactSupportModel::setSubject(const QString& subject)
{
    if (subject == m_subject)
        return;
    m_subject = subject;
    Q_EMIT changed();
}

void ContactSupportModel::setDescription(const QString& description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT changed();
}

QString ContactSupportModel::descriptionError() const
{
    // Stays silent until the first send attempt. After that it follows the text: typing clears the
    // error, and emptying the field brings it back.
    return m_sendAttempted && m_description.trimmed().isEmpty() ? AppLocalizations::tr(u"support.describeFirst"_s)
                                                                 : QString();
}

QString ContactSupportModel::preview() const
{
    return m_failingUrl.isEmpty() ? m_reportText : u"URL: "_s + m_failingUrl + u"\n\n"_s + m_reportText;
}

void ContactSupportModel::setPreviewOpen(bool open)
{
    if (open == m_previewOpen)
        return;
    m_previewOpen = open;
    Q_EMIT changed();
}

QString ContactSupportModel::subjectLine() const
{
    const QString subject = m_subject.trimmed();
    // A subject of " crash " gives the app name followed by ": crash"; a blank one gives the app
    // name and " support".
    return subject.isEmpty() ? AppConstants::appName() + u" support"_s : AppConstants::appName() + u": "_s + subject;
}

QString ContactSupportModel::body() const
{
    // With "Help", a URL u and a report R this gives "Help", "URL: u" and "R", separated by blank
    // lines. The final trim removes the leading line breaks that an empty description would leave.
    QString body = m_description.trimmed() + u'\n';
    if (!m_failingUrl.isEmpty())
        body += u"\nURL: "_s + m_failingUrl + u'\n';
    body += u'\n' + m_reportText + u'\n';
    return body.trimmed();
}

QString ContactSupportModel::encodeComponent(const QString& text)
{
    // The text is encoded as UTF-8, so "a & b" becomes "a%20%26%20b" and an ampersand the user
    // typed cannot end the subject or body parameter early.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

QString ContactSupportModel::mailtoLink() const
{
    return u"mailto:"_s + m_parts.supportEmail + u"?subject="_s + encodeComponent(subjectLine()) + u"&body="_s
           + encodeComponent(body());
}

void ContactSupportModel::send()
{
    if (m_sending || m_closed)
        return;
    m_sendAttempted = true;
    if (m_description.trimmed().isEmpty()) {
        Q_EMIT changed();
        return;
    }
    // Set before the coroutine starts, so a second click returns at the guard above.
    m_sending = true;
    m_sendFailed = false;
    Q_EMIT changed();
    detach(sendMessage(), this);
}

QCoro::Task<> ContactSupportModel::sendMessage()
{
    const Lifetime life(this);
    const std::shared_ptr<ClipboardService> clipboard = m_parts.clipboard;
    const std::shared_ptr<DesktopFiles> desktop = m_parts.desktop;
    // Built before the first suspension, so edits made while the clipboard is busy do not reach
    // the link.
    const QString link = mailtoLink();
    auto copying = clipboard->setText(body());
    const bool copied = co_await std::move(copying);
    auto opening = desktop->open(link);
    const bool opened = (co_await std::move(opening)).ok;
    // The lifetime test must come first, since m_closed may be read only while the model exists.
    if (!life || m_closed)
        co_return;
    m_sending = false;
    if (!opened && !copied) {
        m_sendFailed = true;
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    // Listeners of closed() may destroy the model, so the toasts below use a copy of the parts.
    const Parts parts = m_parts;
    close();
    // A mail program that opened without a clipboard copy closes the dialog with no toast; a copy
    // without a mail program tells the user where to write.
    if (opened && copied)
        parts.success(AppLocalizations::tr(u"support.mailOpened"_s));
    else if (!opened)
        parts.info(AppLocalizations::tr(u"support.mailNoClient"_s, {parts.supportEmail}), std::chrono::seconds(6));
}

void ContactSupportModel::copyMessage() { detach(copy(), this); }

QCoro::Task<> ContactSupportModel::copy()
{
    const Lifetime life(this);
    const std::shared_ptr<ClipboardService> clipboard = m_parts.clipboard;
    auto copying = clipboard->setText(body());
    const bool copied = co_await std::move(copying);
    // Unlike a send, this needs no description and never closes the dialog; a failed copy shows
    // nothing.
    if (copied && life && !m_closed)
        m_parts.success(AppLocalizations::tr(u"support.copied"_s));
}

void ContactSupportModel::cancel() { close(); }

void ContactSupportModel::close()
{
    if (m_closed)
        return;
    // Set before the signal, so a listener that calls cancel() again does not emit a second time.
    m_closed = true;
    Q_EMIT closed();
}

} // namespace korvel
