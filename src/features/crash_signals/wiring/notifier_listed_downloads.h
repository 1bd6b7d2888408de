#pragma once

#include "features/crash_signals/domain/download_status_rows.h"

#include <memory>

namespace korvel {

class DownloadsNotifier;

// The downloads notifier's list with its revision, while the notifier lives;
// an empty list once the container has dropped it.
class NotifierListedDownloads final : public ListedDownloadsSource {
public:
    explicit NotifierListedDownloads(std::weak_ptr<const DownloadsNotifier> downloads);

    ListedDownloads listed() const override;

private:
    std::weak_ptr<const DownloadsNotifier> m_downloads;
};

} // namespace korvel
