#pragma once

#include <QString>
#include <optional>

namespace korvel::browser {

// An installed release as "current.json" records it.
struct InstalledBrowser {
    QString version;
    std::optional<qint64> releaseSequence;
    QString directory;
    QString executable; // full path
    std::optional<QString> previousVersion;
    std::optional<qint64> previousReleaseSequence;
    std::optional<QString> previousDirectory;
};

inline constexpr auto kBrowserExecutableName = "KorvelBrowser.exe";

// "1.4.2-r27", or the version alone for a release without a sequence.
QString releaseDirectoryName(const QString& version, std::optional<qint64> releaseSequence);

// The release "current.json" under the root names (schema 2 or 3), when every
// field holds and its executable lies inside the root; none otherwise.
std::optional<InstalledBrowser> readCurrentInstallation(const QString& root);

// The release recorded as the one before `installed`, when it is sound.
std::optional<InstalledBrowser> resolvePreviousInstallation(const QString& root,
                                                            const InstalledBrowser& installed);

// Writes "current.json" (schema 3) for `release` through a flushed temporary
// file and a backup, so a failure leaves the old or the new pointer, never
// none. Throws std::runtime_error.
void writeCurrentPointer(const QString& root, const InstalledBrowser& release,
                         const std::optional<InstalledBrowser>& previous);

// Deletes every folder under "versions" that is not kept (stale staging
// folders too); links and files are left alone, and a folder that cannot be
// deleted is passed over.
void removeObsoleteVersions(const QString& root, const QStringList& keep);

// The full path of a release's executable under the root.
QString releaseExecutable(const QString& root, const QString& directory);

} // namespace korvel::browser
