#pragma once

#include "core/platform/timer_source.h"

#include <QObject>
#include <memory>

namespace korvel {

// Refreshes a post-processing detail once a second while that detail moves
// with time: its owner calls `sync` with `ProcessingState::ticks()` on every
// rebuild and redraws on `tick`. A running tick keeps its phase.
class ProcessingTicker final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds interval{1};

    explicit ProcessingTicker(std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~ProcessingTicker() override;

    void sync(bool active);
    bool isTicking() const { return m_timer != nullptr; }

Q_SIGNALS:
    void tick();

private:
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_timer;
};

} // namespace korvel
