#pragma once

#include <QCoroTask>
#include <functional>

namespace korvel {

// One header start at a time: a request made while one runs is dropped, not queued.
class HeroDownloadAdmission final {
public:
    bool isBusy() const { return m_busy; }
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, std::function<void()> onChanged);

private:
    bool m_busy = false;
};

} // namespace korvel
