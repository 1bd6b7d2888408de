#pragma once

#include "core/providers/provider.h"

#include <QMap>
#include <QString>

namespace korvel {

class DownloadErrorReports;
class DownloadProgressRegistry;
class LiveStartRecords;
class ProgressWriteThrottle;
class ProviderRef;
class RandomSource;
struct YtDlpRunServices;

// The random numbers of the back-off jitter: the system's.
extern const Provider<RandomSource> downloadRandomProvider;

extern const Provider<DownloadProgressRegistry> downloadProgressRegistryProvider;
// The one pace of every writer of a download's progress columns.
extern const Provider<ProgressWriteThrottle> downloadProgressWriteThrottleProvider;

// Where the runs record their live streams' starts: the part the source
// executions link into the process.
extern const Provider<LiveStartRecords> liveStartRecordsProvider;

// The maker's download-error report of failed downloads: the backend's.
extern const Provider<DownloadErrorReports> downloadErrorReportsProvider;

// The quality fallback switch as stored now; whoever writes it invalidates this.
extern const Provider<bool> qualityFallbackEnabledProvider;

// A translation key with its named arguments, as the download runs word their errors.
QString downloadText(const QString& key, const QMap<QString, QString>& arguments = {});

// What every yt-dlp run shares besides its engine: the process's clock,
// timers and progress registry, the live-start records, the user's run
// settings, the log, the translations and the failure report to the maker's
// backend.
void bindRunServices(ProviderRef& ref, YtDlpRunServices& run);

} // namespace korvel
