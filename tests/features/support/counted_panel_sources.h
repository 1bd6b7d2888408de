/*
 * Plays the messages panel's data sources in tests: public fields hold the answers to give and
 * count the calls received. Writing a field directly is silent, while the two setters also emit
 * the signal that tells listeners to read again. The coroutines finish at once, except a deletion
 * that a test chooses to hold.
 */
#pragma once

#include "core/providers/async_value.h"
#include "features/support/domain/messages_panel_sources.h"

#include <qcorosignal.h>

namespace korvel::test {

// Unread answers and the feature's switch as a test sets them; counts what
// the panel marks read and refreshes.
class CountedPanelSources final : public MessagesPanelSources {
public:
    int count = 0;
    bool on = true;
    int marks = 0;
    int refreshes = 0;
    int reloads = 0;
    bool conversationMark = false;
    // Deletion answers wait for `deskAnswers` when `holdsDelete`.
    bool holdsDelete = false;
    bool deskDeletes = true;
    int forgets = 0;
    FlightSignal deskAnswers;
    ConversationState threads;
    int unread() const override { return count; }
    bool enabled() const override { return on; }
    void markRead() override { ++marks; }
    const ConversationState& conversation() const override { return threads; }
    void refresh() override { ++refreshes; }
    void reloadConversation() override { ++reloads; }
    bool hasConversation() const override { return conversationMark; }
    QStringList incidents;
    bool incidentListed(const QString& id) const override { return incidents.contains(id); }
    QList<SupportWindowDto> hours;
    QList<SupportWindowDto> supportHours() const override { return hours; }
    QList<MyIdeaDto> ideas;
    int ideaReads = 0;
    QCoro::Task<QList<MyIdeaDto>> myIdeas() override
    {
        // QCoro tasks start running when called, so the read is counted even if the caller never
        // awaits it.
        ++ideaReads;
        co_return ideas;
    }
    QCoro::Task<bool> deleteAtDesk() override
    {
        if (holdsDelete)
            co_await qCoro(&deskAnswers, &FlightSignal::done);
        // Read after the wait, so a test can still change the answer while the deletion is held. A
        // signal sent before the wait began is not remembered.
        co_return deskDeletes;
    }
    QCoro::Task<> forgetConversation() override
    {
        ++forgets;
        co_return;
    }
    bool offered = false;
    int updateAsks = 0;
    bool updateAvailable() const override { return offered; }
    void showUpdate() override { ++updateAsks; }
    QString siteLabel(const QString& site) const override { return site.toUpper(); }
    void setConversation(ConversationState next)
    {
        // Stored before the signal, so a directly connected slot already reads the new
        // conversation.
        threads = std::move(next);
        Q_EMIT conversationChanged();
    }
    void set(int unread, bool enabled)
    {
        // Both values change before the single signal, so listeners never see a new count with the
        // old switch.
        count = unread;
        on = enabled;
        Q_EMIT stateChanged();
    }
};

} // namespace korvel::test
