#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/single_flight.h"
#include "core/platform/clock.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class BinaryManager;
class BinaryUpdateHistoryService;
struct BinaryUpdateRecord;
class UpdateScheduleService;

// Keeps the managed yt-dlp current: one attempt at a time, recorded in the
// update history, announced to the user and measured once per attempt.
class YtdlpUpdateCoordinator final : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<BinaryManager> manager;
        std::shared_ptr<UpdateScheduleService> schedule;
        std::shared_ptr<BinaryUpdateHistoryService> history;
        std::shared_ptr<const Clock> clock;
        std::function<bool()> autoUpdateEnabled;
        std::function<void(const QString& event, const QVariantMap& properties)> track;
        // An in-app notice: kind ("ytdlpUpdateCompleted" or "ytdlpUpdateFailed"), title and body.
        std::function<void(const QString& kind, const QString& title, const QString& body)> notify;
        // The running attempt's latest download event, none when idle.
        std::function<void(const std::optional<BinaryDownloadProgress>&)> progress;
        // The yt-dlp version changed; readers of it read again.
        std::function<void()> versionChanged;
    };

    explicit YtdlpUpdateCoordinator(Options options, QObject* parent = nullptr);

    // Never fails; a request while an attempt runs joins it.
    QCoro::Task<void> run(bool urgent);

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
