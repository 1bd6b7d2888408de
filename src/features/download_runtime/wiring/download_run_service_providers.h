#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>

namespace korvel {

class BackendService;
class DownloadProgressRegistry;
class LiveStartRecords;
class ProgressWriteThrottle;
class ProviderRef;
class RandomSource;
struct DownloadErrorReport;
struct YtDlpRunServices;

// The random numbers of the back-off jitter: the system's.
extern const Provider<RandomSource> downloadRandomProvider;

extern const Provider<DownloadProgressRegistry> downloadProgressRegistryProvider;
// The one pace of every writer of a download's progress columns.
extern const Provider<ProgressWriteThrottle> downloadProgressWriteThrottleProvider;

// Where the runs record their live streams' starts: the part the source
// executions link into the process.
extern const Provider<LiveStartRecords> liveStartRecordsProvider;

// The quality fallback switch as stored now; whoever writes it invalidates this.
extern const Provider<bool> qualityFallbackEnabledProvider;

// A translation key with its named arguments, as the download runs word their errors.
QString downloadText(const QString& key, const QMap<QString, QString>& arguments = {});

// Sends a failed download's report to the maker's backend; a refused or
// failed report only stays unreported.
QCoro::Task<> submitDownloadError(std::shared_ptr<BackendService> backend, DownloadErrorReport report);

// What every yt-dlp run shares besides its engine: the process's clock,
// timers and progress registry, the live-start records, the log, the
// translations and the failure report to the maker's backend (left out
// while the backend is not bound).
void bindRunServices(ProviderRef& ref, YtDlpRunServices& run);

} // namespace korvel
