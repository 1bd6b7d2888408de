#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>

namespace korvel {

// Whether a download's file is still there, asked before it is opened,
// revealed or deleted.
class DownloadFileCheck {
public:
    virtual ~DownloadFileCheck() = default;
    virtual QCoro::Task<bool> exists(DownloadEntity download) = 0;
};

// The contained file on disk, tested on a worker thread.
class DiskDownloadFileCheck final : public DownloadFileCheck {
public:
    QCoro::Task<bool> exists(DownloadEntity download) override;
};

} // namespace korvel
