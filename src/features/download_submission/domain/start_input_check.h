#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The longest link a start takes. Web servers refuse request lines much
// shorter than a pasted page of text, and every tool is handed the link whole.
inline constexpr qsizetype kMaxLinkLength = 8192;

// The message key of a link that is refused before anything starts; none
// for a link of an acceptable length.
std::optional<QString> overlongLinkMessageKey(const QString& link);

// What a start finds at its save folder before anything is started.
enum class SaveFolderState {
    usable,
    missing,
    // A line break or another control character in the path: the tools
    // report files one per line, so such a folder would lose its downloads.
    invalidName,
    notAFolder,
    readOnly,
};

const char* toString(SaveFolderState state);

// What the disk says of a path, read once.
struct SaveFolderFacts {
    bool exists = false;
    bool isFolder = false;
    // A file could be made in it.
    bool writable = false;
};

bool hasControlCharacters(const QString& path);
SaveFolderState judgeSaveFolder(const QString& path, const SaveFolderFacts& facts);

// The facts of the path, read on a worker; a write probe file is made and
// removed, as a read-only mount or a folder of another user answers only to that.
QCoro::Task<SaveFolderState> inspectSaveFolder(QString path);
// True when a file stands where the save folder should be, read on a worker.
QCoro::Task<bool> saveFolderIsAFile(QString path);
// Makes the folder with its missing parents on a worker; false when it is
// still no folder afterwards.
QCoro::Task<bool> createSaveFolder(QString path);

// The message shown for a folder a start refuses; empty for a usable one.
QString saveFolderMessageKey(SaveFolderState state);

// The nearest folder above `path` that exists, where a picker opens in its place.
std::optional<QString> nearestExistingFolder(const QString& path);

} // namespace korvel
