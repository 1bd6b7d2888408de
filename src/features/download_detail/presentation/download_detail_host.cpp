#include "features/download_detail/presentation/download_detail_host.h"

#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

DownloadDetailHost::DownloadDetailHost(DownloadDetailModel::Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {}

DownloadDetailModel* DownloadDetailHost::open(qint64 downloadId, QObject* view) {
    DownloadEntity row;
    row.id = downloadId;
    for (const DownloadEntity& download : m_deps.downloads->state().downloads) {
        if (download.id == downloadId)
            row = download;
    }
    return new DownloadDetailModel(m_deps, row, view ? view : this);
}

} // namespace korvel
