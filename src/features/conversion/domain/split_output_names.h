#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The names a split writes into its folder: segments keep the input's
// extension, frames are PNG or JPEG stills.
struct SplitOutputNames {
    QString inputPath;
    bool asFrames = false;
    std::optional<QString> imageExt;

    // The numbered pattern ffmpeg fills in.
    QString pattern() const;
    // Whether the file name is one of the pieces this split writes.
    bool isPiece(const QString& fileName) const;
};

} // namespace korvel
