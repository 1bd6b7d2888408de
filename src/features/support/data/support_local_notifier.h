#pragma once

#include "features/support/domain/support_local_store.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class ConversationDeletedHooks;
class PreferenceStore;
class SupportLocalRepository;

// The one owner of the support side's state while the app runs: every change
// is capped, published, then stored through the repository.
class SupportLocalNotifier final : public SupportLocalStore {
    Q_OBJECT
public:
    struct Parts {
        std::shared_ptr<SupportLocalRepository> repository;
        // Where the ticket poller keeps its reply cursors, removed with the conversation.
        std::shared_ptr<PreferenceStore> preferences;
        std::shared_ptr<ConversationDeletedHooks> hooks;
        std::shared_ptr<const Clock> clock;
    };
    explicit SupportLocalNotifier(Parts parts, QObject* parent = nullptr);

    QCoro::Task<> recordFailure(FailureFacts facts) override;
    QCoro::Task<> addLine(LocalLineKind kind, QMap<QString, QString> args = {},
                          std::optional<Instant> at = std::nullopt, QString id = {}) override;
    bool hasLine(const QString& id) const { return state().hasLine(id); }
    // Writes the given arguments over the line's own; nothing without the line.
    QCoro::Task<> updateLineArgs(QString id, QMap<QString, QString> args);
    QCoro::Task<> markSeen(IncidentSeen seen);
    QCoro::Task<> setFlag(TellMeFlag flag) override;
    // A key that is not there still publishes and stores the state.
    QCoro::Task<> removeFlag(QString key);
    QCoro::Task<> markMineDifferent(QString failureId) override;
    QCoro::Task<> markHasConversation() override;
    // The ticket poller's reply cursors, every local line and the conversation
    // mark go; then the conversation-deleted hooks run.
    QCoro::Task<> clearConversation();

private:
    QCoro::Task<> commit(SupportLocalState next);

    Parts m_parts;
};

} // namespace korvel
