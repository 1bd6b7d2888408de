#pragma once

#include "core/database/app_database.h"
#include "core/errors/result.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

// Runs a library job on the database worker, where its folder steps run
// too; whatever it throws becomes the failure.
template <class T, class F>
QCoro::Task<Result<T>> runLibraryJob(std::shared_ptr<AppDatabase> database, F job)
{
    auto running = caught(database->run(std::move(job)));
    co_return co_await std::move(running);
}

} // namespace korvel
