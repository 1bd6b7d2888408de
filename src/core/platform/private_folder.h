#pragma once

#include <QString>

namespace korvel {

enum class PrivateFolderStatus {
    ready,
    cannotCreate,  // the folder or one of its parents could not be made
    notAFolder,    // a symbolic link or some other kind of file has the name
    otherOwner,    // another user owns it
    cannotRestrict // ours, but its mode could not be narrowed to 0700
};

// Makes `path` a folder only this user can enter: its parents are created as
// needed, the folder itself 0700. An existing folder is opened without
// following a link and kept only when this user owns it; a looser mode is
// narrowed to 0700. Never throws: callers turn the status into their own error.
PrivateFolderStatus preparePrivateFolder(const QString& path);

} // namespace korvel
