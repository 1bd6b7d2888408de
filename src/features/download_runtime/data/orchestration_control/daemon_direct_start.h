#pragma once

#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class DownloadRepositoryImpl;
class NativeDaemonOwnershipService;

// Moves a row that may start a direct transfer to downloading; false when a
// cancel, a completion or a failure got there first.
QCoro::Task<bool> claimDirectStart(DownloadLocalDataSource& data, qint64 id);

// Whether the download daemon may take over a direct row instead of the native
// engine's direct downloads: a plain http(s) GET the daemon can run alone, with
// no workspace of its own yet, no vault, no browser context, no section, no
// speed limit and no proxy. The caller checks that the companion browser left
// no request context for it.
bool canClaimDaemonDirectDownload(const DownloadEntity& row, std::optional<qint64> maxSpeedBytes,
                                  const std::optional<QString>& proxyUrl);

// Hands an eligible row to the daemon: claims its status, creates the job and
// answers a cancel that landed meanwhile; a row priority other than 0 follows.
QCoro::Task<> startDaemonClaim(std::shared_ptr<DownloadRepositoryImpl> repository,
                               std::shared_ptr<NativeDaemonOwnershipService> daemon, DownloadEntity row);

// The start of a row that already has an engine link: an unconfirmed create is
// sent again under its own command id; a bound job needs nothing, since the
// daemon runs it and its feed mirrors it. `daemon` is absent while switched off.
QCoro::Task<> startDaemonOwnedRow(std::shared_ptr<DownloadRepositoryImpl> repository,
                                  std::shared_ptr<NativeDaemonOwnershipService> daemon, DownloadEntity row,
                                  DownloadEngineLink link);

} // namespace korvel
