#pragma once

#include "core/binaries/binary_type.h"

#include <QStringList>
#include <optional>

namespace korvel {

// One download entry of a tool, as the catalog gives it.
struct BinaryInfo {
    BinaryType type = BinaryType::ytDlp;
    QString version;
    QString url;
    // Pinned SHA-256 of the delivered file.
    QString sha256AfterSigning;
    std::optional<qint64> size;
    bool isArchive = false;
    // Path of the program inside the archive.
    std::optional<QString> archiveEntry;
    QStringList mirrorUrls;
    // Set only for the one-dir yt-dlp build: the program inside the unpacked folder.
    std::optional<QString> bundleExecutable;

    QStringList allUrls() const { return QStringList{url} + mirrorUrls; }
    // Exactly 64 hexadecimal digits of either case.
    bool isIntegrityPinned() const;
    bool isOneDir() const { return bundleExecutable.has_value(); }

    bool operator==(const BinaryInfo&) const = default;
};

} // namespace korvel
