#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/downloads/presentation/downloads_state.h"

#include <QList>

namespace korvel {

// What the notifier's collaborators read of the downloads view and show in it.
class DownloadsView {
public:
    virtual ~DownloadsView() = default;
    virtual const DownloadRecords& downloads() const = 0;
    // A readable text for the user in the view's error.
    virtual void showError(UserText text) = 0;
};

} // namespace korvel
