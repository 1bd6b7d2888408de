#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_error_code.h"

#include <QString>
#include <QVariantMap>

namespace korvel {

// The maker's download-error report of failed downloads.
class DownloadErrorReports {
public:
    virtual ~DownloadErrorReports() = default;
    // Hands a failure over without waiting for it to be sent: the row, its
    // code, the stored message, the phase and the metadata.
    virtual void report(const DownloadEntity& download, DownloadErrorCode code, const QString& message,
                        const QString& phase, const QVariantMap& metadata) = 0;
};

} // namespace korvel
