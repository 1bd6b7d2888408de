/*
 * Keeps the draft of a new ticket, validates it and sends it through the ticket desk, with the
 * recent log when asked. Submitting locks out a second submit and cancelling until the backend has
 * answered. Success announces the ticket and closes the dialog, while failure shows an error and
 * leaves the draft in place for another try.
 */
#include "features/support/presentation/create_ticket_model.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/support/domain/support_screen_ports.h"
#include "features/support/domain/support_ticket_desk.h"

#include <stdexcept>

namespace korvel {

CreateTicketModel::CreateTicketModel(std::shared_ptr<SupportTicketDesk> desk, std::shared_ptr<SupportScreenActions> notices,
                                     Draft draft, QObject* parent)
    : QObject(parent)
    , m_desk(std::move(desk))
    , m_notices(std::move(notices))
    , m_draft(std::move(draft))
{
    if (!m_desk)
        throw std::invalid_argument("CreateTicketModel needs its ticket desk");
    if (!m_notices)
        throw std::invalid_argument("CreateTicketModel needs its notices");
    // An unknown category becomes the first one, "general", so categoryIndex() finds the draft's
    // category in the list and does not return -1.
    if (!categoryIds().contains(m_draft.category))
        m_draft.category = categoryIds().first();
}

const QStringList& CreateTicketModel::categoryIds()
{
    // The order is shared with categoryLabels(): the index chosen there is looked up here, so both
    // lists must change together.
    static const QStringList ids{QStringLiteral("general"), QStringLiteral("billing"), QStringLiteral("technical"),
                                 QStringLiteral("feature_request")};
    return ids;
}

void CreateTicketModel::setSubject(const QString& subject)
{
    if (subject == m_draft.subject)
        return;
    m_draft.subject = subject;
    Q_EMIT changed();
}

void CreateTicketModel::setMessage(const QString& message)
{
    if (message == m_draft.message)
        return;
    m_draft.message = message;
    Q_EMIT changed();
}

int CreateTicketModel::categoryIndex() const { return int(categoryIds().indexOf(m_draft.category)); }

void CreateTicketModel::setCategoryIndex(int index)
{
    // A cleared choice falls back to the first.
    const QString id = categoryIds().value(index, categoryIds().first());
    if (id == m_draft.category)
        return;
    m_draft.category = id;
    Q_EMIT changed();
}

QStringList CreateTicketModel::categoryLabels() const
{
    return {AppLocalizations::tr(QStringLiteral("createTicket.categoryGeneral")),
            AppLocalizations::tr(QStringLiteral("createTicket.categoryBilling")),
            AppLocalizations::tr(QStringLiteral("createTicket.categoryTechnical")),
            AppLocalizations::tr(QStringLiteral("createTicket.categoryFeatureRequest"))};
}

void CreateTicketModel::setAttachLogs(bool attach)
{
    if (attach == m_attachLogs)
        return;
    m_attachLogs = attach;
    Q_EMIT changed();
}

void CreateTicketModel::submit()
{
    if (m_submitting || m_closed)
        return;
    // Both fields are checked on each submit, so both errors can show at once and a corrected
    // field loses its old one. A subject of blanks with the message "Hi" sets only the subject
    // error and sends nothing.
    m_subjectError = m_draft.subject.trimmed().isEmpty() ? AppLocalizations::tr(QStringLiteral("support.subjectRequired")) : QString();
    m_messageError = m_draft.message.trimmed().isEmpty() ? AppLocalizations::tr(QStringLiteral("support.messageRequired")) : QString();
    const bool valid = m_subjectError.isEmpty() && m_messageError.isEmpty();
    m_submitting = valid;
    Q_EMIT changed();
    if (valid)
        detach(send(), this);
}

QCoro::Task<> CreateTicketModel::send()
{
    const Lifetime life(this);
    const std::shared_ptr<SupportTicketDesk> desk = m_desk;
    const std::shared_ptr<SupportScreenActions> notices = m_notices;
    // The desk, notices and draft are copied so that the steps after a suspension need no member
    // until the lifetime check.
    const Draft draft = m_draft;
    QString log;
    if (m_attachLogs)
        log = co_await desk->recentLog();
    // The category travels as its id, not as the translated label.
    auto creating = desk->createTicket(draft.subject.trimmed(), draft.category, draft.message.trimmed(), log);
    const Result<QString> made = co_await std::move(creating);
    if (made.isSuccess()) {
        // Comes before the lifetime check, so a ticket made after the dialog has gone is still
        // watched. The empty message id asks for all support replies.
        co_await desk->watchTicket(made.dataOrThrow(), {});
        if (!life)
            co_return;
        // Must precede close(): the dialog's task reads its result once closed() has fired.
        Q_EMIT created();
        m_submitting = false;
        Q_EMIT changed();
        close();
        co_return;
    }
    // Logged before the lifetime check, so the failure is recorded even without a dialog.
    appLogger().error(QStringLiteral("Create ticket submit failed: ") + errorText(made.exceptionOrNull()));
    if (!life)
        co_return;
    m_submitting = false;
    Q_EMIT changed();
    notices->showError(AppLocalizations::tr(QStringLiteral("support.ticketSendFailed")));
}

void CreateTicketModel::cancel()
{
    // Ignored while a submit is running; the send itself closes the dialog or unlocks it.
    if (!m_submitting)
        close();
}

void CreateTicketModel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

} // namespace korvel
