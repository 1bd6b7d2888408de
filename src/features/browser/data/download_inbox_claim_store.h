#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {
class Uri;
}

namespace korvel::browser {

// A request file while this process handles it: `<id>.claimed`, held open
// under an exclusive lock until the handling lets it go, so a second
// process that finds the same claimed file cannot take it over meanwhile.
class DownloadInboxClaim final {
public:
    DownloadInboxClaim(QString handoffId, QString path, int descriptor);

    const QString& handoffId() const { return m_handoffId; }
    const QString& path() const { return m_path; }
    int descriptor() const;

private:
    class Handle;
    QString m_handoffId;
    QString m_path;
    std::shared_ptr<Handle> m_handle;
};

// The request object of a claim, a copy the handler owns.
using DownloadInboxPayload = Json;

class DownloadInboxClaimStore;
struct DownloadInboxClaimed;

// The folder through which the companion browser hands work to this
// program: request files, their claims and our acknowledgements. Only this
// user may write it: a folder that is a link, is owned by someone else or
// that group or others can write is refused, since any writer could hand
// over downloads in the user's name.
class DownloadInboxClaimStore final {
public:
    static constexpr qint64 kMaxRequestBytes = 4'194'304;

    // `logPrefix` begins every line the store writes ("[korvel-dl]").
    DownloadInboxClaimStore(QString folder, QString logPrefix, qint64 processId);

    static bool isValidHandoffId(const QString& id);
    // The "id" of a hand-off link's query, empty when it has none.
    static QString handoffIdOf(const Uri& link);
    static bool isValidAcknowledgementStatus(const QString& status);
    static QStringList candidateDirectories(const QString& supportFolder);
    static QString logPrefixFor(const QString& brandId);
    // The first claim of the id among the inbox folders of the support
    // folder, with the store of its folder.
    static QCoro::Task<std::optional<DownloadInboxClaimed>>
    claimFirst(QString supportFolder, QString logPrefix, qint64 processId, QString id);

    const QString& folder() const { return m_folder; }
    const QString& logPrefix() const { return m_logPrefix; }

    // None for an invalid id, a busy request (both files exist, or another
    // process holds the claimed file), an entry that is no regular file, a
    // refused folder or a file-system error.
    QCoro::Task<std::optional<DownloadInboxClaim>> claim(QString id);
    // The request object; a BrowserFormatError with the reason code, or a
    // JSON refusal for malformed UTF-8 or JSON.
    QCoro::Task<DownloadInboxPayload> read(DownloadInboxClaim claim);
    // Deletes the claimed file if it is still there and releases the claim.
    QCoro::Task<> complete(DownloadInboxClaim claim);
    // Replaces `<id>.ack.json` as a whole. BrowserFormatError
    // "inbox_acknowledgement_invalid" for a bad argument (nothing written);
    // a FileSystemException otherwise, leaving no temporary behind.
    QCoro::Task<> acknowledge(QString id, QString status, QString code);
    // The start-up cleanup: deletes the regular files of our names that
    // were last changed more than 900 seconds before `now`. Never fails; an
    // error ends it quietly. It runs on a worker, so no folder size holds up
    // the window.
    QCoro::Task<> cleanupStale(Instant now) const;

private:
    QString m_folder;
    QString m_logPrefix;
    qint64 m_processId = 0;
};

struct DownloadInboxClaimed {
    DownloadInboxClaimStore store;
    DownloadInboxClaim claim;
};

} // namespace korvel::browser
