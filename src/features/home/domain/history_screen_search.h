#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QString>

namespace korvel {

// The downloads history screen's own search, on top of the manager's: the
// query as the user typed it, and whether a download's file name, URL,
// status label (in the current language), title or uploader holds it, in
// any case; a query of blanks matches everything.
QString historyScreenQuery(const QString& typed);
bool matchesHistoryScreenSearch(const DownloadEntity& row, const QString& query, const QString& statusLabel);

} // namespace korvel
