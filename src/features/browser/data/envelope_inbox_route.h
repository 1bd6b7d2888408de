#pragma once

#include "features/browser/data/download_inbox_handler.h"

#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>

namespace korvel::browser {

class BrowserEnvelopeDownloads;
class BrowserIntentJournal;
class BrowserSessionCookieVault;
struct BrowserDownloadEnvelope;
struct BrowserSessionCredentials;

// A V2 request of the companion browser on its way to one download row:
// validated, claimed in the intent journal, its credentials sealed in the
// cookie vault, materialised, and settled in the journal under the attempt
// it claimed, so a crash or a second handling between the claim and the
// row never makes a second row. Answers only through the acknowledgement.
class EnvelopeInboxRoute final : public std::enable_shared_from_this<EnvelopeInboxRoute> {
public:
    EnvelopeInboxRoute(std::shared_ptr<BrowserIntentJournal> journal,
                       std::shared_ptr<BrowserSessionCookieVault> cookies,
                       std::shared_ptr<BrowserEnvelopeDownloads> downloads);

    // Acknowledges and completes the claim. Only an error while recording a
    // failure, or while deleting the claim, reaches the caller.
    QCoro::Task<> handle(DownloadInboxHandling handling);

    // The journal's copy of a request: its "intent" and "recipe", in that order.
    static QString journalPayload(const DownloadInboxPayload& request);

private:
    // What one handling has taken so far.
    struct Attempt {
        QString intentId;
        std::optional<int> number;
        bool credentialsWritten = false;
    };

    QCoro::Task<> admit(DownloadInboxHandling& handling, const BrowserDownloadEnvelope& envelope,
                        const BrowserSessionCredentials& credentials, Attempt& attempt);
    QCoro::Task<> settleFailure(DownloadInboxHandling& handling, std::exception_ptr error, Attempt& attempt);
    QCoro::Task<> recover(DownloadInboxHandling& handling, std::exception_ptr error, const Attempt& attempt);
    // True once an existing row of the intent was acknowledged with `code`.
    QCoro::Task<bool> acknowledgeExistingQueue(DownloadInboxHandling& handling, QString intentId, QString code);
    QCoro::Task<> forgetCredentials(const Attempt& attempt);

    std::shared_ptr<BrowserIntentJournal> m_journal;
    std::shared_ptr<BrowserSessionCookieVault> m_cookies;
    std::shared_ptr<BrowserEnvelopeDownloads> m_downloads;
};

} // namespace korvel::browser
