#pragma once

#include "features/support/domain/support_local_store.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class PreferenceStore;

// The support side's state on this device: the messages timeline's local
// lines, failure facts, tell-me flags, seen incident revisions and the
// mine-seems-different marks. Every change is published, then stored under
// "messages.local.v1"; the returned tasks complete once it is stored.
class SupportLocalNotifier final : public SupportLocalStore {
    Q_OBJECT
public:
    SupportLocalNotifier(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<const Clock> clock,
                         QObject* parent = nullptr);

    QCoro::Task<> addLine(QString kind, QString id = {}, std::optional<Instant> at = std::nullopt,
                          QMap<QString, QString> args = {}) override;
    bool hasLine(const QString& id) const { return state().hasLine(id); }
    // Writes the given arguments over the line's own; nothing without the line.
    QCoro::Task<> updateLineArgs(QString id, QMap<QString, QString> args);
    QCoro::Task<> markSeen(IncidentSeen seen);
    QCoro::Task<> setFlag(TellMeFlag flag) override;
    QCoro::Task<> removeFlag(QString key);
    QCoro::Task<> markMineDifferent(QString failureId) override;
    QCoro::Task<> markHasConversation() override;

    static constexpr const char* storageKey = "messages.local.v1";

private:
    QCoro::Task<> commit(SupportLocalState next);

    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel
