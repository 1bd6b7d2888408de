#pragma once

#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include "core/network/support_records.h"
#include "features/support/domain/support_conversation.h"

namespace korvel {

// What the messages panel and its strip button meet around the panel: the
// unread answers, whether the feature is on and the user has a
// conversation, what opening it refreshes, and the deletion of the
// conversation, the team's hours and the update on offer. `stateChanged`
// follows the count, the two switches, the hours and the offer;
// `conversationChanged` each new value of the conversation.
class MessagesPanelSources : public StateNotifierBase {
    Q_OBJECT
public:
    using StateNotifierBase::StateNotifierBase;

    virtual int unread() const = 0;
    virtual bool enabled() const = 0;
    virtual bool hasConversation() const = 0;
    // Whether the incident feed still lists the incident `id`.
    virtual bool incidentListed(const QString& id) const = 0;
    // The team's support hours as the incident feed gives them, in UTC.
    virtual QList<SupportWindowDto> supportHours() const = 0;
    virtual const ConversationState& conversation() const = 0;
    // Everything shown up to now counts as read.
    virtual void markRead() = 0;
    // The conversation (when the user has one) and the incident feed are fetched again.
    virtual void refresh() = 0;
    // The conversation is loaded again, after a failed load.
    virtual void reloadConversation() = 0;
    // The ideas the user sent and how far each got; none without a
    // conversation (nothing is asked then) or when the backend fails.
    virtual QCoro::Task<QList<MyIdeaDto>> myIdeas() = 0;
    // Deletes the conversation at the team's desk; true once it is gone there.
    virtual QCoro::Task<bool> deleteAtDesk() = 0;
    // Forgets the deleted conversation here: its threads, its mark and the
    // crash receipts go; the reports waiting to be sent stay.
    virtual QCoro::Task<> forgetConversation() = 0;
    // A site's name as people know it ("youtube" reads YouTube).
    virtual QString siteLabel(const QString& site) const = 0;
    // Whether the last update check offered an update; `stateChanged` follows it.
    virtual bool updateAvailable() const = 0;
    // Asks for the update dialog of that offer.
    virtual void showUpdate() = 0;

Q_SIGNALS:
    void conversationChanged();
};

} // namespace korvel
