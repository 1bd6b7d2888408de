/*
 * Builds the numbered names of a split's pieces and recognises them again. Both directions share
 * one stem and one extension, so a name made from the pattern also passes the check.
 */
#include "features/conversion/domain/split_output_names.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace korvel {

namespace {

QString extensionOf(const SplitOutputNames& names) {
    // An unset imageExt, or anything but exactly "png", gives ".jpg".
    if (names.asFrames)
        return names.imageExt == QStringLiteral("png") ? QStringLiteral(".png") : QStringLiteral(".jpg");
    const QString suffix = QFileInfo(names.inputPath).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString stemOf(const SplitOutputNames& names) {
    return QFileInfo(names.inputPath).completeBaseName() +
           (names.asFrames ? QStringLiteral("_frame_") : QStringLiteral("_segment_"));
}

} // namespace

// "/in/my.clip.mp4" gives "my.clip_segment_%03d.mp4": the folder is dropped and only the last dot
// starts the extension.
QString SplitOutputNames::pattern() const {
    return stemOf(*this) + (asFrames ? QStringLiteral("%04d") : QStringLiteral("%03d")) + extensionOf(*this);
}

bool SplitOutputNames::isPiece(const QString& fileName) const {
    // The width in %03d is a minimum, so piece 1000 has four digits and must match too. Escaping
    // keeps dots and brackets in the input's name literal.
    const QRegularExpression piece(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(stemOf(*this)) + (asFrames ? QStringLiteral("\\d{4,}") : QStringLiteral("\\d{3,}")) +
        QRegularExpression::escape(extensionOf(*this))));
    return piece.match(fileName).hasMatch();
}

} // namespace korvel
