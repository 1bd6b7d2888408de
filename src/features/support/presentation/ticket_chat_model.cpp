/*
 * Keeps one ticket's conversation up to date and sends replies to it. load() runs at construction,
 * on each timer tick and after a sent reply; it stores the ticket, and showMessages() turns it
 * into lines for the list model. Replies just sent are kept in m_sent, so they show before a read
 * returns them. Both coroutines hold a Lifetime and check it after waiting, before they touch the
 * model.
 */
#include "features/support/presentation/ticket_chat_model.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/services/tickets/ticket_poll_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/format/formatters.h"
#include "features/support/domain/support_screen_ports.h"
#include "features/support/domain/support_ticket_desk.h"
#include "features/support/domain/ticket_texts.h"

#include <QSet>

namespace korvel {

TicketChatModel::TicketChatModel(TicketPageParts parts, QString ticketId, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_ticketId(std::move(ticketId))
    , m_messages(new TicketMessagesModel(this))
{
    m_parts.require();
    // Must be set before the first load, which may reach showMessages() and use it for the
    // captions.
    m_formatters = m_parts.formatters();
    detach(load(false), this);
    // Quiet: a tick every 3 s while offline would otherwise report each failure.
    m_timer = m_parts.timers->periodic(reloadInterval, [this] { detach(load(true), this); });
}

// Until a first read succeeds there is no ticket, and these texts are empty.
QString TicketChatModel::subject() const { return m_ticket ? m_ticket->subject : QString(); }
QString TicketChatModel::category() const { return m_ticket ? ticketCategoryLabel(m_ticket->category) : QString(); }
QString TicketChatModel::status() const { return m_ticket ? ticketStatusLabel(m_ticket->status) : QString(); }

QColor TicketChatModel::statusColor() const
{
    return ticketStatusColor(m_ticket ? m_ticket->status : QString(), BrandConfig::current().brand());
}

void TicketChatModel::setDraft(const QString& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void TicketChatModel::reload() { detach(load(false), this); }

QCoro::Task<> TicketChatModel::load(bool quiet)
{
    // One read at a time: a tick during a read is folded into one more read after it.
    if (m_loading) {
        m_again = true;
        co_return;
    }
    m_loading = true;
    const Lifetime life(this);
    do {
        // Cleared before the read, so a request that comes in during it survives to the loop's
        // condition; cleared afterwards it would be lost.
        m_again = false;
        const std::shared_ptr<SupportTicketDesk> desk = m_parts.desk;
        auto reading = desk->ticket(m_ticketId, quiet);
        Result<TicketResponse> read = co_await std::move(reading);
        if (!life)
            co_return;
        if (read.isSuccess()) {
            m_ticket = read.dataOrThrow();
            m_state = State::Ready;
            m_reloadFailed = false;
            showMessages();
        } else if (m_ticket) {
            // What was shown stays, under an error line.
            m_reloadFailed = true;
        } else {
            m_state = State::Failed;
        }
        // Emitted after a failure too, since the state or the error line may have changed.
        Q_EMIT ticketChanged();
    } while (m_again);
    m_loading = false;
}

void TicketChatModel::showMessages()
{
    const QString masked = AppLocalizations::tr(QStringLiteral("messages.masked"));
    QList<MessageResponse> shown = m_ticket && m_ticket->messages ? *m_ticket->messages : QList<MessageResponse>();
    // With a and b loaded and c just sent, the list is a, b, c. Once a read brings c as well, the
    // kept copy is skipped and c still shows once.
    QSet<QString> loaded;
    for (const MessageResponse& message : shown)
        loaded.insert(message.id);
    for (const MessageResponse& message : m_sent)
        if (!loaded.contains(message.id))
            shown.append(message);
    QList<TicketChatLine> lines;
    for (const MessageResponse& message : shown) {
        const MessageAuthor author = messageAuthorOf(message.senderType, message.content);
        // The attached log is for the team only.
        if (author == MessageAuthor::diagnosticLog)
            continue;
        TicketChatLine line{message.id};
        line.system = author == MessageAuthor::system;
        line.mine = author == MessageAuthor::you;
        if (line.system) {
            // System lines show their content as it is and get no caption with author and time.
            line.text = message.content;
        } else {
            line.text = visibleMessageText(author, message.content, masked);
            line.caption = messageAuthorLabel(author) + QStringLiteral(" · ")
                           + m_formatters->formatTimestampDateTime(message.createdAt);
        }
        lines.append(std::move(line));
    }
    m_messages->apply(std::move(lines));
}

void TicketChatModel::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void TicketChatModel::send()
{
    if (m_sending)
        return;
    const QString content = m_draft.trimmed();
    if (content.isEmpty())
        return;
    // Set before the coroutine starts, so a second press is turned away by the check above.
    setSending(true);
    // The untrimmed draft goes along because it is compared with the field later; only the trimmed
    // text is sent.
    detach(sendReply(m_draft, content), this);
}

// Takes its strings by value, since the caller's locals are gone by the time a wait ends.
QCoro::Task<> TicketChatModel::sendReply(QString taken, QString content)
{
    const Lifetime life(this);
    const std::shared_ptr<SupportTicketDesk> desk = m_parts.desk;
    const std::shared_ptr<SupportScreenActions> actions = m_parts.actions;
    const QString ticketId = m_ticketId;
    // Read before the reply goes out: a reload during the wait could replace m_ticket with one
    // that has a newer support message.
    const QString latestSupport =
        TicketPollService::latestSupportMessageIdOf(m_ticket ? m_ticket->messages : std::nullopt);
    auto sending = desk->reply(ticketId, content);
    const Result<MessageResponse> sent = co_await std::move(sending);
    if (sent.isFailure()) {
        if (!life)
            co_return;
        // The draft is left alone, so the user can send it again.
        setSending(false);
        Q_EMIT replyFailed();
        actions->showError(AppLocalizations::tr(QStringLiteral("support.replyNotSent")));
        co_return;
    }
    // Started before the lifetime check, so the ticket is watched even if the page was closed
    // meanwhile; it uses only local copies.
    auto watching = desk->watchTicket(ticketId, latestSupport);
    co_await std::move(watching);
    if (!life)
        co_return;
    const MessageResponse& message = sent.dataOrThrow();
    m_sent.removeIf([&](const MessageResponse& earlier) { return earlier.id == message.id; });
    m_sent.append(message);
    // Text typed while the reply was on its way stays.
    if (m_draft == taken)
        setDraft({});
    showMessages();
    setSending(false);
    Q_EMIT replySent();
    // Comes after the reply is already shown; if a read is running, this one is folded into it.
    reload();
}

} // namespace korvel
