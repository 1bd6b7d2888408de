#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

// One named step of the start-up, run after the step before it.
struct StartStep {
    QString name;
    std::function<QCoro::Task<>()> run;
    // Without a critical step no window can be shown: its failure ends the start-up.
    bool critical = false;
    // A step whose service this build does not have: it keeps its place in
    // the order and says so in the log.
    bool absent = false;
};

// A step whose work is done when it returns.
StartStep syncStartStep(QString name, std::function<void()> work, bool critical = false);

// A step kept in its place for a service this build lacks.
StartStep absentStartStep(QString name);

// Runs the steps in their order and writes one log line per step with the
// milliseconds it took. A non-critical step that throws is logged with its
// name and the next step runs; a critical one's error is rethrown.
QCoro::Task<> runStartSteps(std::vector<StartStep> steps, std::shared_ptr<const Clock> clock);

} // namespace korvel
