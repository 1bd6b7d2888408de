#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/download_status.h"

#include <QString>
#include <optional>

namespace korvel {

// The fixed rules between the download daemon's jobs and the downloads rows:
// states, error codes, command ids and priorities.
namespace DaemonOwnershipRules {

// The row status of a daemon state; none for a state the app does not know.
std::optional<DownloadStatus> statusForDaemonState(const QString& state);
// completed, failed, cancelled and removed.
bool isTerminal(const QString& state);
// The error code of the row for a daemon error code; unknown for any other or none.
DownloadErrorCode appErrorCode(const std::optional<QString>& daemonErrorCode);
// The stored failure of a failed job: the code's name, a colon and the
// daemon's code, or "Daemon transfer failed" without one.
QString failureMessage(const std::optional<QString>& daemonErrorCode);

// "qzd-create-" and a fresh version 4 UUID.
QString newCreateCommandId();
// "qzd-<verb>-<job id>-r<revision>": a command repeated at the same revision
// carries the same id.
QString commandId(const QString& verb, const QString& engineJobId, qint64 engineRevision);
// 10 below 0, 50 at 0, 90 above.
int daemonPriorityFor(int rowPriority);

// A destination path split into its folder and its last segment, by Windows
// rules when it starts with a drive or holds a backslash, else by POSIX rules.
struct PathContext {
    QString directory;
    QString basename;
};
PathContext pathContextFor(const QString& destinationPath);

// Bytes per second between the last sample and this one; 0 unless the job
// transfers, time moved on and the count did not go down.
qint64 speedBetween(qint64 sampleBytes, qint64 sampleEpochMs, qint64 bytes, qint64 epochMs);

} // namespace DaemonOwnershipRules

} // namespace korvel
