#pragma once

#include "features/support/domain/failure_facts_recorder.h"

#include <QList>

namespace korvel::test {

// Keeps the failure facts handed to it.
class RecordingFailureFacts final : public FailureFactsRecorder {
public:
    QCoro::Task<> recordFailure(FailureFacts facts) override {
        recorded.append(std::move(facts));
        co_return;
    }
    QList<FailureFacts> recorded;
};

// A failure's moment as a test sets it.
class FixedFailureFactsContext final : public FailureFactsContext {
public:
    bool proxyInUseNow() const override { return proxy; }
    QCoro::Task<std::optional<QString>> installedEngine() override { co_return engine; }

    bool proxy = false;
    std::optional<QString> engine;
};

} // namespace korvel::test
