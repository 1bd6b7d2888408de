#pragma once

#include "core/database/app_database.h"
#include "core/database/database_session.h"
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

} // namespace korvel::test
