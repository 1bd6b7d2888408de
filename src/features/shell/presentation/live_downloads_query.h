#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QList>

namespace korvel {

class AppDatabase;

// The running downloads as the database holds them, read through the status
// index, so the cost follows the running rows rather than the whole history.
// Each entity carries its id, status and download method.
QCoro::Task<QList<DownloadEntity>> readLiveDownloads(AppDatabase& database);

// The conversion jobs the database holds that have not ended (completed,
// failed or cancelled).
QCoro::Task<int> readUnfinishedConversionCount(AppDatabase& database);

} // namespace korvel
