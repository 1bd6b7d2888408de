/*
 * Removes lease files that outlived their run, picking them by name prefix and by the time of
 * their last change.
 */
#include "features/download_runtime/data/run_sources/cookie_leases.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

constexpr std::chrono::hours kStaleLeaseAge{24};

} // namespace

void sweepStaleCookieLeases(const QString& folder, Instant now) {
    // With now at Tuesday 12:00 the cutoff is Monday 12:00; a file changed exactly then stays.
    const QDateTime cutoff = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>((now - kStaleLeaseAge).time_since_epoch())
            .count());
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QLatin1String(CookieLeaseFile::kPrefix) + QLatin1Char('*')},
                                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Symbolic links are passed over, and a failed removal is ignored.
        if (!entry.isSymLink() && entry.isFile() && entry.lastModified() < cutoff)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace korvel
