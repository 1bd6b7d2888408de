#pragma once

#include "core/platform/clock.h"
#include "features/browser/data/download_inbox_claim_store.h"
#include "features/browser/data/handoff_id_memory.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {
class Uri;
}

namespace korvel::browser {

// One claimed and read request on its way through a route. Every route
// acknowledges it and completes it itself.
class DownloadInboxHandling final {
public:
    DownloadInboxHandling(DownloadInboxClaimStore store, DownloadInboxClaim claim,
                          DownloadInboxPayload request);

    const QString& handoffId() const { return m_claim.handoffId(); }
    const DownloadInboxPayload& request() const { return m_request; }
    const QString& logPrefix() const { return m_store.logPrefix(); }

    // Writes the acknowledgement; a failure is logged and the handling goes on.
    QCoro::Task<> acknowledge(QString status, QString code);
    // Deletes the claimed file; its error reaches the caller.
    QCoro::Task<> complete();

private:
    DownloadInboxClaimStore m_store;
    DownloadInboxClaim m_claim;
    DownloadInboxPayload m_request;
};

// The three roads a request can take once it is claimed and within its
// acceptance window.
class DownloadInboxRoutes {
public:
    virtual ~DownloadInboxRoutes() = default;
    // "kind" is "file".
    virtual QCoro::Task<> directFile(DownloadInboxHandling handling) = 0;
    // A member "v", "intent" or "recipe".
    virtual QCoro::Task<> envelope(DownloadInboxHandling handling) = 0;
    // Anything else: a flat request of an older companion.
    virtual QCoro::Task<> legacy(DownloadInboxHandling handling) = 0;
};

// The entry of every download the companion browser hands over through
// korvel://download?id=<handoff id>. It answers nothing itself but through
// the acknowledgement file, and never fails for a bad request or a missing
// file. The ids it has taken are remembered (at most 128), so a repeated
// link for the same request does nothing in this process.
class DownloadInboxHandler final : public std::enable_shared_from_this<DownloadInboxHandler> {
public:
    static constexpr int kRememberedIds = HandoffIdMemory::kCapacity;

    DownloadInboxHandler(QString supportFolder, QString logPrefix, qint64 processId,
                         std::shared_ptr<const Clock> clock, std::shared_ptr<DownloadInboxRoutes> routes);

    QCoro::Task<> handle(Uri uri);

    static bool acceptanceWindowOpen(const DownloadInboxPayload& request, Instant now);
    static bool looksLikeEnvelope(const DownloadInboxPayload& request);

private:
    QCoro::Task<std::optional<DownloadInboxHandling>> claimAndRead(QString id);
    QCoro::Task<> route(DownloadInboxHandling handling);
    void warn(const QString& text) const;

    QString m_supportFolder;
    QString m_logPrefix;
    qint64 m_processId;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<DownloadInboxRoutes> m_routes;
    HandoffIdMemory m_processed;
};

} // namespace korvel::browser
