#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/single_flight.h"
#include "core/binaries/ytdlp_update_ports.h"
#include "core/platform/clock.h"

#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace korvel {

class BinaryManager;
class BinaryUpdateHistoryService;
struct BinaryUpdateRecord;
class UpdateScheduleService;
class UsageEvents;

// Keeps the managed yt-dlp current: one attempt at a time, recorded in the
// update history, announced to the user and measured once per attempt.
class YtdlpUpdateCoordinator final : public QObject, public YtdlpUpdates {
    Q_OBJECT
public:
    // All required; a missing one throws std::invalid_argument naming it.
    struct Options {
        std::shared_ptr<BinaryManager> manager;
        std::shared_ptr<UpdateScheduleService> schedule;
        std::shared_ptr<BinaryUpdateHistoryService> history;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<const YtdlpAutoUpdateSetting> autoUpdate;
        std::shared_ptr<UsageEvents> events;
        std::shared_ptr<YtdlpUpdateListener> listener;
    };

    explicit YtdlpUpdateCoordinator(Options options, QObject* parent = nullptr);

    QCoro::Task<void> run(bool urgent) override;
    QList<BinaryUpdateRecord> history() const override;

private:
    QCoro::Task<Done> attempt(bool urgent);
    QCoro::Task<void> attemptSteps(bool urgent);
    BinaryUpdateRecord newRecord(bool success, const std::optional<QString>& oldVersion) const;
    void trackResult(qint64 elapsedMs, const std::optional<QString>& current, const QString& outcome, bool urgent,
                     const std::optional<QString>& to, const std::optional<QString>& errorCode);

    Options m_options;
    SingleFlight<Done> m_inFlight;
    std::optional<Instant> m_lastUrgentRun;
};

} // namespace korvel
