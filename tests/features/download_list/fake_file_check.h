#pragma once

#include "features/download_list/presentation/download_file_check.h"

#include <QSet>

namespace korvel::test {

// Files that exist for the downloads listed in `present`, and for no other.
struct PresentFiles final : DownloadFileCheck {
    QSet<qint64> present;

    QCoro::Task<bool> exists(DownloadEntity download) override { co_return present.contains(download.id); }
};

} // namespace korvel::test
