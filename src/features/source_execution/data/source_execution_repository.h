#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class DatabaseSession;

// What start-up recovery changed; callers only wait for it.
struct SourceExecutionRecoveryResult {
    bool operator==(const SourceExecutionRecoveryResult&) const = default;
};

// The source execution side of the two execution tables.
class SourceExecutionRepository final {
public:
    explicit SourceExecutionRepository(std::shared_ptr<AppDatabase> database)
        : m_database(std::move(database)) {}

    // At start-up, before this process claims anything: every owner on record
    // is a process that ended. Work it left half done goes back to be done
    // again, or to the user after the third abnormal end; one transaction.
    QCoro::Task<SourceExecutionRecoveryResult> recoverAbandonedPreparation();

    // Rederives one execution from its items, unless it ended or is cancelled.
    static void refreshSessionAfterLiveProbe(DatabaseSession& db, const QString& executionId,
                                             const std::optional<QString>& fallbackError, const QDateTime& at);

private:
    std::shared_ptr<AppDatabase> m_database;
};

extern const Provider<SourceExecutionRepository> sourceExecutionRepositoryProvider;

} // namespace korvel
