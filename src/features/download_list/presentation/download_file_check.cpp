/*
 * Answers the existence question for real downloads by handing it to DownloadFiles::exists.
 */
#include "features/download_list/presentation/download_file_check.h"

#include "features/download_list/presentation/download_files.h"

namespace korvel {

QCoro::Task<bool> DiskDownloadFileCheck::exists(DownloadEntity download) {
    return DownloadFiles::exists(std::move(download));
}

} // namespace korvel
