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
    std::exception_ptr failure;
    try {
        auto running = database->run(std::move(job));
        T value = co_await std::move(running);
        co_return Result<T>::success(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Result<T>::failure(failure);
}

} // namespace korvel
