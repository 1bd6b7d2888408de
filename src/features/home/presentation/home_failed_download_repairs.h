#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/download_error_code.h"

#include <QList>
#include <QObject>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class FailedDownloadRepairActions;

// The rows of `previous` and `next` that can tell a fresh failure apart:
// both whole unless they are of one length, else only the places where
// `next` holds another record than `previous`. A record kept in its place
// has kept its status, and a download that moved left a changed record in
// both places, so the repairs of the pair are those of the whole lists.
struct ChangedDownloadRows {
    DownloadRecords previous;
    DownloadRecords next;
};
ChangedDownloadRows changedDownloadRows(const DownloadRecords& previous, const DownloadRecords& next);

// Repairs what a download that has just failed points to: an outdated or
// blocked extractor, a missing JavaScript runtime or an expired site
// sign-in. Rows that were failed already, and the first state seen, ask
// for nothing; the repairs run after the current change, not inside it.
class HomeFailedDownloadRepairs final : public QObject {
    Q_OBJECT
public:
    // Both are required.
    HomeFailedDownloadRepairs(std::shared_ptr<DownloadsNotifier> downloads,
                              std::shared_ptr<FailedDownloadRepairActions> actions, QObject* parent = nullptr);

private:
    void onDownloadsChanged();

    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<FailedDownloadRepairActions> m_actions;
    DownloadRecords m_previous;
    bool m_seen = false;
};

} // namespace korvel
