#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

struct DurableWriteOptions {
    // Permission bits of the new file, as they stand (the umask is not applied).
    unsigned mode = 0644;
    // False: the write fails with code 80 when the target exists, and an
    // existing file is never touched.
    bool replaceExisting = true;
    // A staging file of this name instead of a random one beside the target.
    // It is created exclusively (no link followed), so a second writer fails,
    // and a reader that finds it after a crash knows an unfinished write.
    std::optional<QString> stagingPath;
};

// Writes the whole file so that a crash leaves either the old content or the
// new, never a mix: a temporary file beside the target ("<name>.<random>.tmp"
// unless a staging path is given),
// flushed to disk, renamed (or linked) onto the target, then the folder flushed
// so the new name survives too. A failure throws FileSystemException and leaves
// the target as it was and no temporary behind.
void writeFileDurably(const QString& path, const QByteArray& bytes, DurableWriteOptions options = {});

// The same durable write for a file too large to hold in memory at once: its
// bytes are appended part by part to the temporary, which `commit` puts in
// place as `writeFileDurably` does. A writer dropped before `commit`, or one
// whose write failed, leaves the target as it was and no temporary behind.
// Each call throws FileSystemException; one thread at a time.
class DurableFileWriter final {
public:
    explicit DurableFileWriter(QString path, DurableWriteOptions options = {});
    ~DurableFileWriter();
    DurableFileWriter(const DurableFileWriter&) = delete;
    DurableFileWriter& operator=(const DurableFileWriter&) = delete;

    void append(const QByteArray& bytes);
    void commit();

private:
    class Temporary;
    QString m_path;
    DurableWriteOptions m_options;
    std::unique_ptr<Temporary> m_temporary;
};

// Renames a complete file over another name in the same folder, then flushes
// the folder so the new name survives a crash. Throws FileSystemException.
void renameFileDurably(const QString& from, const QString& to);

// Flushes a folder's entries to disk, so names made in it survive a crash.
// Throws FileSystemException.
void syncFolderDurably(const QString& folder);

} // namespace korvel
