#pragma once

#include "core/network/backend_dtos.h"
#include "core/platform/timer_source.h"
#include "core/services/tickets/ticket_poll_ports.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class BackendService;
class NotificationCenterService;
class PreferenceStore;

// Polls the user's support tickets in the background and announces each new
// reply of the support staff once: in the notification centre always, as a
// system notification when notifications are on. What it saw last survives
// restarts as the reply cursors.
class TicketPollService final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFirstPoll{30};
    static constexpr std::chrono::seconds kInterval{300};

    struct Dependencies {
        std::shared_ptr<BackendService> backend;
        std::shared_ptr<NotificationCenterService> notificationCenter;
        std::shared_ptr<PreferenceStore> preferences;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<TicketReplyAlerts> alerts;
        std::shared_ptr<TicketConversation> conversation;
        std::shared_ptr<TicketPollTexts> texts;
    };

    // Every dependency is required; a missing one throws std::invalid_argument naming it.
    explicit TicketPollService(Dependencies dependencies, QObject* parent = nullptr);

    // Polls after 30 s, then every 300 s; a second start restarts the timer.
    void start();
    QCoro::Task<> poll();

    // Records the ticket (with its newest staff reply) unless it is known.
    static QCoro::Task<> watchThread(std::shared_ptr<PreferenceStore> preferences, QString ticketId,
                                     QString latestSupportMessageId = {});
    // The last message written by the support staff; empty when none.
    static QString latestSupportMessageIdOf(const std::optional<QList<MessageResponse>>& messages);

private:
    bool wantsPoll() const;
    QCoro::Task<> checkForNewReplies(QList<TicketListResponse> tickets, QList<QString> knownIds);
    QCoro::Task<> announce(const QString& ticketId);

    Dependencies m_deps;
    std::unique_ptr<TimerSource::Handle> m_timer;
    bool m_polling = false;
};

} // namespace korvel
