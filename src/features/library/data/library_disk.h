#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

namespace korvel {

class LibrarySync;

// The file steps of library changes, as Linux performs them: nothing here
// follows a link, and nothing replaces what already has a name.
namespace LibraryDisk {
enum class Entry { none, file, folder, link, other };
// A regular file's length and identity, or a folder's device.
struct Facts {
    qint64 size = 0;
    dev_t device = 0;
    ino_t inode = 0;
};
// What the name itself is, a link not followed.
Entry entryAt(const QString& path);
inline bool isFolder(const QString& path) { return entryAt(path) == Entry::folder; }
inline bool exists(const QString& path) { return entryAt(path) != Entry::none; }
// A real folder, not a link to one, with no entry at all.
bool isEmptyFolder(const QString& path);
// Renames a file or folder, failing when the target name is taken; throws
// a storage error naming the source. Another file system fails too.
void renameNoReplace(const QString& from, const QString& to);
// Makes one folder whose parent exists; throws a storage error.
void makeFolder(const QString& path);
// Removes an empty folder (never a link); throws a storage error.
void removeEmptyFolder(const QString& path);
// The facts of a regular file or folder itself (a link: none).
std::optional<Facts> factsOf(const QString& path);
// Copies the bytes of a file into a new file `to` (never one already
// there), with the data on the disk through `sync` when one is given; a
// failed copy leaves no `to`. Gives the errno of the failure, 0 when the
// copy is whole.
int copyIntoNewFile(const QString& from, const QString& to, LibrarySync* sync);
// Waits until the entries of the folder holding `path` are on the disk;
// throws a storage error naming `path` when they may not be.
void syncParentFolder(LibrarySync& sync, const QString& path);
} // namespace LibraryDisk

} // namespace korvel
