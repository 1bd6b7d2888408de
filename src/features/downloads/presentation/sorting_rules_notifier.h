#pragma once

#include "core/providers/state_notifier.h"
#include "features/download_model/domain/entities/sorting_rule.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

// The user's ordered sorting rules. Loaded once at creation; every change
// waits for the load and for the changes before it, is saved, and only then
// becomes the state. A failed load is final: changes fail and completed
// downloads are not sorted, so stored rules are never overwritten by an
// empty list.
class SortingRulesNotifier final : public StateNotifier<QList<SortingRule>> {
    Q_OBJECT
public:
    explicit SortingRulesNotifier(std::shared_ptr<SortingRuleRepository> repository, RuntimeLog log = {},
                                  QObject* parent = nullptr);

    // Whether the load worked; waits for it.
    QCoro::Task<bool> loaded();
    QString loadError() const;

    QCoro::Task<> addRule(SortingRule rule);
    QCoro::Task<> updateRule(SortingRule rule);
    QCoro::Task<> deleteRule(QString id);
    QCoro::Task<> toggleEnabled(QString id);
    QCoro::Task<> reorder(int oldIndex, int newIndex);

Q_SIGNALS:
    void loadFinished();
    void mutationFinished();

private:
    using Change = std::function<QList<SortingRule>(QList<SortingRule>)>;
    QCoro::Task<> load();
    QCoro::Task<> enqueueMutation(Change change);

    std::shared_ptr<SortingRuleRepository> m_repository;
    RuntimeLog m_log;
    std::optional<bool> m_loadResult;
    std::exception_ptr m_loadError;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};

// The rule list kept in the preference store, written with the store's own
// checked write.
class PreferenceSortingRuleRepository final : public SortingRuleRepository {
public:
    explicit PreferenceSortingRuleRepository(std::shared_ptr<PreferenceStore> preferences);
    QCoro::Task<QList<SortingRule>> getAllRules() override;
    QCoro::Task<void> saveRules(QList<SortingRule> rules) override;

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
