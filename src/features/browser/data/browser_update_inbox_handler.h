#pragma once

#include "features/browser/data/download_inbox_claim_store.h"
#include "features/browser/data/handoff_id_memory.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {
class Uri;
}

namespace korvel::browser {

// What an update request of the companion browser asks of this program:
// show the Browser destination, look at the installation again, and install
// the release it found when it is new enough.
class BrowserUpdateTarget {
public:
    virtual ~BrowserUpdateTarget() = default;
    virtual void showBrowser() = 0;
    // Re-inspects the installation and, when it is ready, looks for an update.
    virtual QCoro::Task<> refresh() = 0;
    // The release sequence of an update ready to install; none otherwise.
    virtual std::optional<qint64> availableUpdateSequence() const = 0;
    virtual QCoro::Task<> install() = 0;
};

// korvel://browser-update?id=<handoff id>. The request is checked strictly
// and never acknowledged; its claimed file goes whatever the outcome.
class BrowserUpdateInboxHandler final : public std::enable_shared_from_this<BrowserUpdateInboxHandler> {
public:
    static constexpr qint64 kMaxReleaseSequence = 9'007'199'254'740'991;

    BrowserUpdateInboxHandler(QString supportFolder, QString logPrefix, qint64 processId,
                              std::shared_ptr<BrowserUpdateTarget> target);

    QCoro::Task<> handle(Uri uri);

    // The requested release sequence; BrowserFormatError
    // "browser_update_request_invalid" for anything but the five members.
    static qint64 requestedSequence(const DownloadInboxPayload& request, const QString& handoffId);

private:
    QCoro::Task<> act(DownloadInboxClaimStore store, DownloadInboxClaim claim);

    QString m_supportFolder;
    QString m_logPrefix;
    qint64 m_processId;
    std::shared_ptr<BrowserUpdateTarget> m_target;
    HandoffIdMemory m_processed;
};

} // namespace korvel::browser
