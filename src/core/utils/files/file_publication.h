#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

inline constexpr const char* kPublishFailedMessage = "Could not publish media without replacement";

// Moves a finished file to its final name by one rename that never replaces an
// existing file and never crosses file systems. A taken name fails with a
// FileSystemException of code 80, another file system with code 17; the
// source then stays where it was.
QCoro::Task<> publishFileWithoutReplacement(QString source, QString destination);
// The same rename on the calling thread, for code already off the main loop.
void renameWithoutReplacement(const QString& source, const QString& destination);

// Gives the file a second name by a hard link: "link" when the target was
// made, none when linking is not possible here (the caller copies instead);
// a taken target fails with code 80.
QCoro::Task<std::optional<QString>> cloneOrLinkFileWithoutReplacement(QString source, QString target);

// Whether the folder lies in a folder that a sync client mirrors
// ("OneDrive", "OneDriveConsumer", "OneDriveCommercial" in the environment).
bool isCloudSyncedDirectory(const QString& folder);

// Identity of the file system that holds the path, none when unknown.
QCoro::Task<std::optional<QString>> diskVolumeIdentity(QString path);

} // namespace korvel
