#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <vector>

namespace korvel {

// One named step of the main window's start-up, run after the step before it.
struct StartStep {
    QString name;
    std::function<QCoro::Task<>()> run;
    // Without a critical step no window can be shown: its failure ends the start-up.
    bool critical = false;
};

// A step whose work is done when it returns.
StartStep syncStartStep(QString name, std::function<void()> work, bool critical = false);

// Runs the steps in their order. A non-critical step that throws is logged
// with its name and the next step runs; a critical one's error is rethrown.
QCoro::Task<> runStartSteps(std::vector<StartStep> steps);

} // namespace korvel
