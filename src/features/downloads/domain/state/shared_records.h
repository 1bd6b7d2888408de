#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <vector>

namespace korvel {

// The places in `next` of the downloads that are new or differ from their
// record in `previous`, in order. An unchanged download takes its record
// from `previous`, so every reader that kept it sees the same record again.
std::vector<qsizetype> shareUnchangedRecords(const DownloadRecords& previous, DownloadRecords& next);

} // namespace korvel
