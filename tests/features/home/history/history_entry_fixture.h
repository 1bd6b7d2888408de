#pragma once

#include "features/download_list/domain/history/download_history_page.h"

namespace korvel::test {

// The history entry of one download numbered `n`; keys sort by the number.
inline DownloadHistoryEntry historyEntry(int n, DownloadStatus status = DownloadStatus::completed) {
    DownloadHistoryEntry e;
    e.entryKey = QStringLiteral("download:%1").arg(n, 20, 10, QLatin1Char('0'));
    e.summary.memberCount = 1;
    e.summary.outputCount = 1;
    DownloadEntity d;
    d.id = n;
    d.status = status;
    e.representative = d;
    return e;
}

} // namespace korvel::test
