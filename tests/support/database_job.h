#pragma once

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "support/task_wait.h"

#include <QCoroTask>
#include <type_traits>

namespace korvel::test {

// Runs one database job from a test and waits for its answer. The call is
// held in a named task before it is awaited: GCC 12 destroys a temporary
// inside a co_await expression twice.
template <class F>
auto runDatabaseJob(AppDatabase& db, F job)
{
    using R = std::invoke_result_t<F&, DatabaseSession&>;
    return waitTask([](AppDatabase& on, F work) -> QCoro::Task<R> {
        auto call = on.run(std::move(work));
        co_return co_await std::move(call);
    }(db, std::move(job)));
}

// One statement run as it stands, for setting rows up the way no operation writes them.
inline void runSql(AppDatabase& db, const QString& statement, const SqlArgs& args = {})
{
    runDatabaseJob(db, [statement, args](DatabaseSession& s) {
        s.connection().execute(statement, args);
        return 0;
    });
}

inline SqlValue runScalar(AppDatabase& db, const QString& statement, const SqlArgs& args = {})
{
    return runDatabaseJob(db, [statement, args](DatabaseSession& s) { return s.connection().scalar(statement, args); });
}

} // namespace korvel::test
