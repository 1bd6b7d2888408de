#pragma once

#include "core/binaries/binary_update_history.h"
#include "core/binaries/single_flight.h"
#include "core/binaries/ytdlp_update_ports.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/update/ytdlp_watch_ports.h"

#include <QObject>
#include <memory>

namespace korvel {

class UsageEvents;

// Decides when the yt-dlp self-update runs: at launch, every six hours while
// nothing downloads, and at once when a download shows yt-dlp is outdated or
// blocked. Reports what the update coordinator recorded.
class YtdlpUpdateWatch final : public QObject {
    Q_OBJECT
public:
    // All required; a missing one throws std::invalid_argument naming it.
    struct Collaborators {
        std::shared_ptr<YtdlpUpdates> updates;
        std::shared_ptr<const ActiveDownloads> downloads;
        std::shared_ptr<const YtdlpAutoUpdateSetting> autoUpdate;
        std::shared_ptr<ToolProbes> tools;
        std::shared_ptr<UsageEvents> events;
    };

    YtdlpUpdateWatch(Collaborators collaborators, std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                     QObject* parent = nullptr);

    QCoro::Task<void> launch();
    QCoro::Task<void> periodic();
    QCoro::Task<void> outdated();
    QCoro::Task<void> blocked();
    QCoro::Task<void> reportVersions();
    void dispose();

private:
    QCoro::Task<void> run(QString trigger, bool urgent);
    QCoro::Task<Done> attempt(QString trigger, bool urgent);
    std::optional<BinaryUpdateRecord> newest() const;

    Collaborators m_collaborators;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_periodic;
    SingleFlight<Done> m_inFlight;
};

} // namespace korvel
