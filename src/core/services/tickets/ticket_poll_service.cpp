/*
 * Compares the newest staff message of each ticket with a stored cursor and announces the ones
 * that changed. A timer drives poll(), which lists the tickets and hands them to
 * checkForNewReplies(); that builds a fresh set of cursors and writes it back whole at the end.
 * watchThread() writes to the same preference from outside, so the stored cursors are read again
 * after the requests and merged. Since the service can be destroyed during an await, members are
 * used afterwards only once the Lifetime still holds.
 */
#include "core/services/tickets/ticket_poll_service.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/services/backend/backend_service.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/services/tickets/reply_cursors.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QPointer>

namespace korvel {
namespace {

ReplyCursors storedCursors(const PreferenceStore& preferences) {
    return ReplyCursors::parse(preferences.getString(ReplyCursors::kPreferenceKey));
}

// Both arguments are taken by value, so the coroutine owns them until the write is done.
QCoro::Task<> storeCursors(std::shared_ptr<PreferenceStore> preferences, ReplyCursors cursors) {
    auto writing = preferences->setString(ReplyCursors::kPreferenceKey, cursors.toText());
    co_await std::move(writing);
}

bool isClosed(const QString& status) {
    return status == QLatin1String("resolved") || status == QLatin1String("closed");
}

// Runs in the constructor's initializer list, so a missing dependency throws before the service
// exists.
TicketPollService::Dependencies checked(TicketPollService::Dependencies deps) {
    constexpr const char* owner = "TicketPollService";
    deps.backend = requiredPort(std::move(deps.backend), owner, "BackendService");
    deps.notificationCenter =
        requiredPort(std::move(deps.notificationCenter), owner, "NotificationCenterService");
    deps.preferences = requiredPort(std::move(deps.preferences), owner, "PreferenceStore");
    deps.timers = requiredPort(std::move(deps.timers), owner, "TimerSource");
    deps.alerts = requiredPort(std::move(deps.alerts), owner, "TicketReplyAlerts");
    deps.conversation = requiredPort(std::move(deps.conversation), owner, "TicketConversation");
    deps.texts = requiredPort(std::move(deps.texts), owner, "TicketPollTexts");
    return deps;
}

} // namespace

TicketPollService::TicketPollService(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(checked(std::move(dependencies))) {}

void TicketPollService::start() {
    m_timer.reset();
    const Lifetime life(this);
    m_timer = m_deps.timers->singleShot(kFirstPoll, [this, life] {
        if (!life)
            return;
        detach(poll(), this);
        // The interval counts from the first poll: polls fall at 30 s, 330 s, 630 s and so on.
        m_timer = m_deps.timers->periodic(kInterval, [this, life] {
            if (life)
                detach(poll(), this);
        });
    });
}

// Spares the backend a request while the user has neither a conversation nor a recorded ticket.
// Once the last ticket is closed the stored text becomes empty, which also ends the polling.
bool TicketPollService::wantsPoll() const {
    if (m_deps.conversation->hasConversation())
        return true;
    const auto text = m_deps.preferences->getString(ReplyCursors::kPreferenceKey);
    return text && !text->isEmpty();
}

QCoro::Task<> TicketPollService::poll() {
    // A tick that comes while an earlier poll still waits for the backend is dropped, so two polls
    // never write the cursors against each other.
    if (m_polling || !wantsPoll())
        co_return;
    const Lifetime life(this);
    m_polling = true;
    try {
        // Taken before the first await: a ticket id found in the preference later but not in here
        // was registered while the poll ran.
        const QList<QString> knownIds = storedCursors(*m_deps.preferences).ticketIds();
        const auto backend = m_deps.backend;
        auto listing = backend->listTickets(true);
        const auto tickets = co_await std::move(listing);
        if (life && tickets.isSuccess()) {
            auto checking = checkForNewReplies(tickets.dataOrThrow(), knownIds);
            co_await std::move(checking);
        }
    } catch (...) {
        // A failed poll leaves the cursors as they were; the next tick tries again.
    }
    // Reached after a failure too, or every later poll would be turned away.
    if (life)
        m_polling = false;
}

QCoro::Task<> TicketPollService::checkForNewReplies(QList<TicketListResponse> tickets,
                                                    QList<QString> knownIds) {
    const Lifetime life(this);
    // Local copies keep the backend and the preferences alive across the awaits, even when the
    // service goes away.
    const auto backend = m_deps.backend;
    const auto preferences = m_deps.preferences;
    const ReplyCursors old = storedCursors(*preferences);
    ReplyCursors next;
    bool newReply = false;
    for (const TicketListResponse& ticket : std::as_const(tickets)) {
        const bool closed = isClosed(ticket.status);
        const std::optional<QString> cursor = old.of(ticket.id);
        // A closed ticket that has no cursor was never followed or is already finished, so its
        // messages aren't fetched.
        if (closed && !cursor)
            continue;
        std::optional<TicketResponse> detail;
        try {
            auto fetching = backend->getTicket(ticket.id, true);
            const auto answer = co_await std::move(fetching);
            if (answer.isSuccess())
                detail = answer.dataOrThrow();
        } catch (...) {
        }
        if (!life)
            co_return;
        // Without the messages nothing can be compared. The old cursor is carried over, for a
        // closed ticket as well, and the next poll compares against it again.
        if (!detail) {
            if (cursor)
                next.set(ticket.id, *cursor);
            continue;
        }
        const QString latest = latestSupportMessageIdOf(detail->messages);
        // A closed ticket gets one last comparison and then loses its cursor by being left out
        // here.
        if (!closed)
            next.set(ticket.id, latest);
        // The first sight of a ticket only records it. With no cursor and newest reply "m7", "m7"
        // is stored quietly; "m9" on the next poll is announced. An empty cursor counts as
        // recorded, so the first reply after it is announced.
        if (!cursor || latest == *cursor)
            continue;
        auto announcing = announce(ticket.id);
        co_await std::move(announcing);
        if (!life)
            co_return;
        newReply = true;
    }
    // Tickets that a thread registered while this poll ran keep their cursors.
    const ReplyCursors current = storedCursors(*preferences);
    for (const QString& id : current.ticketIds()) {
        // A known id missing from the new set was closed or is no longer listed, and must not come
        // back through this merge.
        if (!knownIds.contains(id) && !next.contains(id))
            next.set(id, *current.of(id));
    }
    auto storing = storeCursors(preferences, next);
    co_await std::move(storing);
    if (!life || !newReply)
        co_return;
    appLogger().debug(QStringLiteral("TicketPoll: detected new admin replies"));
    m_deps.conversation->refresh();
}

// The notification centre entry comes first, so it doesn't depend on the system notification being
// allowed or succeeding. A failure to show one is only logged; thrown further, it would end the
// poll before the cursors are stored.
QCoro::Task<> TicketPollService::announce(const QString& ticketId) {
    const QString title = m_deps.texts->text(QStringLiteral("messages.notifyTitle"));
    const QString body = m_deps.texts->text(QStringLiteral("messages.notifyBody"));
    m_deps.notificationCenter->add(AppNotificationType::ticketReply, title, body, std::nullopt,
                                   QMap<QString, QString>{{QStringLiteral("ticketId"), ticketId}});
    if (!m_deps.alerts->enabled())
        co_return;
    try {
        auto showing = m_deps.alerts->show(QStringLiteral("ticket-") + ticketId, title, body);
        co_await std::move(showing);
    } catch (...) {
        appLogger().debug(QStringLiteral("TicketPoll: system notification failed: ") +
                          errorText(std::current_exception()));
    }
}

QCoro::Task<> TicketPollService::watchThread(std::shared_ptr<PreferenceStore> preferences, QString ticketId,
                                             QString latestSupportMessageId) {
    ReplyCursors cursors = storedCursors(*preferences);
    // An existing cursor stays as it is: moving it forward here could hide a reply that no poll
    // has announced yet.
    if (cursors.contains(ticketId))
        co_return;
    cursors.set(ticketId, latestSupportMessageId);
    auto storing = storeCursors(preferences, cursors);
    co_await std::move(storing);
}

// Searches from the end, so the list must run from oldest to newest. Any sender other than
// "device" and "system" counts as staff: device "m1", staff "m2", system "m3" gives "m2".
QString TicketPollService::latestSupportMessageIdOf(const std::optional<QList<MessageResponse>>& messages) {
    if (!messages)
        return {};
    for (auto it = messages->crbegin(); it != messages->crend(); ++it) {
        if (it->senderType != QLatin1String("device") && it->senderType != QLatin1String("system"))
            return it->id;
    }
    return {};
}

} // namespace korvel
