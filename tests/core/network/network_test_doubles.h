#pragma once

#include "core/services/secret_storage/credential_store.h"
#include "core/network/error_reporter_service.h"
#include "core/network/network_monitor_service.h"
#include "support/task_wait.h"

#include <QCoroTask>
#include <qcorotask.h>
#include <QMap>
#include <exception>
#include <optional>
#include <vector>

namespace korvel::test {

class MemoryCredentialStore final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
    QMap<QString, QString> values;
};

class RecordingReporter final : public ErrorReporterService {
public:
    struct Capture {
        std::exception_ptr error;
        ReportScope scope;
        Json backendMetadata;
    };
    void addBreadcrumb(const QString& message, const Json& data) override { breadcrumbs.push_back({message, data}); }
    void captureException(std::exception_ptr error, const std::optional<StackTrace>&, const ReportScope& scope,
                          const Json& backendMetadata) override
    {
        captures.push_back({std::move(error), scope, backendMetadata});
    }
    std::vector<std::pair<QString, Json>> breadcrumbs;
    std::vector<Capture> captures;
};

class FixedNetworkMonitor final : public NetworkMonitorService {
public:
    QCoro::Task<bool> isOnline() override { co_return true; }
};

struct Failure {
    std::exception_ptr error;
};

template <class T>
QCoro::Task<Failure> awaitFailure(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

} // namespace korvel::test
