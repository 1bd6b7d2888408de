#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

struct archive;

namespace korvel {

// An archive that cannot be decoded or holds entries we refuse to unpack.
class ArchiveError final : public std::runtime_error {
public:
    explicit ArchiveError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// ".tar.xz", ".tar.gz", ".tgz", ".zip" or "" for a URL; names partial files.
QString archiveExtensionOf(const QString& url);

// Streams the first regular-file entry matching `entryName` (same name, a name
// ending in "/" plus it, or the same base name) into `outputPath`. Refuses the
// whole archive on an absolute name, a name climbing out with "..", a symbolic
// link or a hard link. Blocking: call it from a worker thread.
void extractArchiveEntry(const QString& archivePath, const QString& outputPath, const QString& entryName);

struct ArchiveReaderCloser {
    void operator()(archive* handle) const;
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReaderCloser>;

// Opens a tool archive for streaming: zip, or tar under xz or gzip (the kinds
// the catalog ships). Throws ArchiveError when it is none of them.
ArchiveReader openToolArchive(const QString& archivePath);

// Streams the data of the entry the reader stands on into `outputPath`.
void writeArchiveEntryData(archive* handle, const QString& outputPath);

// Moves `source` to `finalPath`; the previous file is kept aside until the
// move succeeded and restored when it failed.
void installFileAtomically(const QString& source, const QString& finalPath);

// Installs two files together: after a failure both are as they were before.
void installPairAtomically(const QString& pendingFirst, const QString& pendingSecond, const QString& finalFirst,
                           const QString& finalSecond);

// rename(2): replaces `to` in one step. Throws on failure with the system's reason.
void renameOver(const QString& from, const QString& to);

} // namespace korvel
