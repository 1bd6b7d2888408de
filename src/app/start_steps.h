#pragma once

#include "core/platform/clock.h"
#include "core/services/startup/startup_step.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <type_traits>
#include <vector>

namespace korvel {

// One step of the start-up in its place in the order.
struct StartStep {
    std::shared_ptr<StartupStep> step;
    // Without a critical step no window can be shown: its failure ends the start-up.
    bool critical = false;
    // A step whose service this build does not have: it keeps its place in
    // the order and says so in the log.
    bool absent = false;
};

// A step kept in its place for a service this build lacks.
StartStep absentStartStep(QString name);

// The task of a step whose work was done when it returned.
QCoro::Task<> finishedStartStep();

// A step that calls one member function of its owner, which outlives the
// run of the steps. A function that returns nothing has done its work when
// it returns. With a guard the step does nothing once the guard is gone.
template <class Owner, class Result> class MemberStartStep final : public StartupStep {
public:
    using Work = Result (Owner::*)();

    MemberStartStep(QString name, Owner* owner, Work work, QObject* guard)
        : m_name(std::move(name))
        , m_owner(owner)
        , m_work(work)
        , m_guard(guard)
        , m_guarded(guard != nullptr)
    {
    }
    QString name() const override { return m_name; }
    QCoro::Task<> run() override
    {
        if (m_guarded && !m_guard)
            return finishedStartStep();
        if constexpr (std::is_void_v<Result>) {
            (m_owner->*m_work)();
            return finishedStartStep();
        } else {
            return (m_owner->*m_work)();
        }
    }

private:
    QString m_name;
    Owner* m_owner;
    Work m_work;
    QPointer<QObject> m_guard;
    bool m_guarded;
};

template <class Owner, class Result>
StartStep memberStartStep(QString name, Owner* owner, Result (Owner::*work)(), bool critical = false,
                          QObject* guard = nullptr)
{
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, QCoro::Task<>>,
                  "a start-up step returns nothing or a task");
    return {std::make_shared<MemberStartStep<Owner, Result>>(std::move(name), owner, work, guard), critical};
}

// Runs the steps in their order and writes one log line per step with the
// milliseconds it took. A non-critical step that throws is logged with its
// name and the next step runs; a critical one's error is rethrown.
QCoro::Task<> runStartSteps(std::vector<StartStep> steps, std::shared_ptr<const Clock> clock);

} // namespace korvel
