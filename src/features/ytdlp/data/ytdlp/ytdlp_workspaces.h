#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

class TimerSource;

// The folders yt-dlp works in. Every attempt gets its own folder
// "<id>_<digits>" under a per-user root; a download that must survive restarts
// keeps "<id>_work". Nothing outside the root is ever deleted here.
class YtDlpWorkspaces final {
public:
    static constexpr qint64 kStaleAgeSeconds = 86400;

    // `tempFolder`: the user's private temporary folder; `brandName`: the brand id.
    YtDlpWorkspaces(QString tempFolder, const QString& brandName, std::shared_ptr<const Clock> clock,
                    std::shared_ptr<TimerSource> timers);

    const QString& root() const { return m_root; }
    // Creates the root 0700 when missing. Throws YtDlpException when the
    // root is a link, not a folder, or owned by another user.
    void ensureRoot() const;
    // A new, empty attempt folder for the download.
    QString createAttemptFolder(qint64 downloadId) const;
    QString durableWorkspaceFor(qint64 downloadId) const;
    QString worstCaseIsolatedTempDir() const;
    // Whether the folder is one of the download's folders directly in the root.
    bool belongsTo(qint64 downloadId, const QString& folder) const;

    // Deletes the folder when it belongs to the download; 3 tries, 200 ms apart.
    QCoro::Task<bool> discardTempDownload(qint64 downloadId, QString folder) const;
    // Deletes root entries older than a day that are not protected; ignores errors.
    QCoro::Task<int> cleanupTempDownloads(QStringList protectedPaths) const;

    // Bytes of yt-dlp's partial files (".part", ".part-Frag…"); 0 for a missing folder.
    static qint64 partialBytesInDirectory(const QString& folder);
    // Bytes of yt-dlp's intermediate files (partials, per-format ".fNNN." files,
    // ".temp." files); 0 for a missing folder.
    static qint64 intermediateBytesInDirectory(const QString& folder);

private:
    QString m_root;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
