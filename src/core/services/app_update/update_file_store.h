#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The self-update's own files: a per-user 0700 folder in which every file is
// opened without following links and refused when it is not a regular file,
// another user owns it or it has more than one name. Refusals and other
// failures throw UpdateDownloadError of kind fileSystem.
class UpdateFileStore final {
public:
    struct Digest {
        QString sha256; // lower-case hex
        qint64 length = 0;
    };

    explicit UpdateFileStore(QString folder);

    const QString& folder() const { return m_folder; }
    // Creates the folder (0700) when missing; refuses one that is a link or
    // belongs to another user, and takes group and other access away.
    void ensureFolder() const;
    QString pathFor(const QString& fileName) const;

    // None when the file does not exist.
    std::optional<qint64> existingLength(const QString& path) const;
    // A descriptor for writing: appended to an existing file, else a new
    // file created exclusively (an old one is removed first).
    int openForWrite(const QString& path, bool append) const;
    // Streams the file through SHA-256; refuses a file that was replaced or
    // changed while it was read.
    Digest digest(const QString& path) const;
    // Removes the name; a missing file is fine.
    void remove(const QString& path) const;

private:
    QString m_folder;
};

} // namespace korvel
