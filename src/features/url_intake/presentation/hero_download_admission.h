#pragma once

#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

// One header start at a time: a request made while one runs is dropped, not
// queued. An admission destroyed while its action runs neither clears its
// flag nor tells of the change once the action ends.
class HeroDownloadAdmission final {
public:
    bool isBusy() const { return m_busy; }
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, std::function<void()> onChanged);

private:
    bool m_busy = false;
    LifetimeScope m_scope;
};

} // namespace korvel
