#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/network/connectivity_service.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// Rows parked for lack of network come back when it returns: on a
// connectivity event, and on a periodic recheck while some row waits, which
// also wakes a row that waited long behind a link the probe cannot reach
// through.
class DownloadStatusCounts;

class NetworkWaits final : public QObject {
    Q_OBJECT

public:
    // The downloads view the waits work for.
    class Host {
    public:
        virtual ~Host() = default;
        virtual const DownloadRecords& downloads() const = 0;
        // Returns once the rows an earlier run left active are settled.
        virtual QCoro::Task<> waitForStartupRecovery() = 0;
        // Queues the waiting rows (only these, when given) and runs a pass.
        virtual QCoro::Task<> retryWaiting(std::optional<QSet<qint64>> onlyIds) = 0;
    };

    struct Deps {
        // Required: connectivity events, and the network's answers for the
        // periodic recheck.
        std::shared_ptr<ConnectivityService> connectivity;
        std::shared_ptr<DownloadNetworkProbe> network;
        // Required: the settings at each wait.
        std::shared_ptr<const DownloadsSettings> settings;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<const Clock> clock;
        RuntimeLog log;
    };

    static bool isWaiting(const DownloadEntity& row);

    // The host outlives this object. Throws std::invalid_argument naming a
    // missing required part.
    NetworkWaits(Deps deps, Host& host, QObject* parent = nullptr);

    // Follows the table, of which `counts` are the counts: the recheck runs
    // while some row waits, and the wakes of rows that finished are forgotten.
    void sync(const DownloadRecords& rows, const DownloadStatusCounts& counts);
    // No more events or rechecks; a running recheck gives up at its next step.
    void stop();

private:
    struct Wake {
        Instant at;
        int wakes = 0;
    };

    void onConnectivityChanged(const QList<ConnectionKind>& connections);
    QCoro::Task<> recheck();
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    Host& m_host;
    LifetimeScope m_running;
    std::optional<QList<ConnectionKind>> m_lastConnectivity;
    std::unique_ptr<TimerSource::Handle> m_regainedTimer;
    std::unique_ptr<TimerSource::Handle> m_recheckTimer;
    std::unique_ptr<TimerSource::Handle> m_recheckKickTimer;
    QHash<qint64, Wake> m_wakes;
};

} // namespace korvel
