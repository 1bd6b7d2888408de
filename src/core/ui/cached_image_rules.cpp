/*
 * Turns the address text and shown size of an image into what a loader needs: a file path or URL
 * and a limit in pixels. The functions are static and share no state. isLocalPath() picks the
 * branch in sourceUrl(), which passes local text through localFilePath(). decodeSize() builds a
 * bound from two boundedCacheDimension() results, and boundedImageSize() applies such a bound to
 * real pixel dimensions.
 */
#include "core/ui/cached_image_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

bool startsWithDrive(const QString& text, qsizetype offset) {
    static const QRegularExpression drive(QStringLiteral("^[a-zA-Z]:[\\\\/]"));
    return drive.match(text.mid(offset)).hasMatch();
}

} // namespace

bool CachedImageRules::isLocalPath(const QString& text) {
    if (text.isEmpty())
        return false;
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("\\\\")) ||
           text.startsWith(QLatin1String("file://")) || startsWithDrive(text, 0);
}

QString CachedImageRules::localFilePath(const QString& text) {
    if (!text.startsWith(QLatin1String("file://")))
        return text;
    const QUrl url(text);
    const QString path = url.path();
    if (path.startsWith(QLatin1Char('/')) && startsWithDrive(path, 1))
        return path.mid(1).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return url.toLocalFile();
}

std::optional<int> CachedImageRules::boundedCacheDimension(double logical, double ratio) {
    if (!std::isfinite(logical) || !std::isfinite(ratio) || logical <= 0 || ratio <= 0)
        return std::nullopt;
    return std::clamp(int(std::ceil(logical * ratio)), 1, MaxDecodeSide);
}

QSize CachedImageRules::decodeSize(double width, double height, double ratio, bool local) {
    const std::optional<int> w = boundedCacheDimension(width, ratio);
    const std::optional<int> h = boundedCacheDimension(height, ratio);
    if (local)
        return {w.value_or(0), h.value_or(0)};
    // A tie goes to the width: 300x300 at ratio 1 gives {300, 0}, 200x300 gives {0, 300}.
    if (w && (!h || *w >= *h))
        return {*w, 0};
    return {0, h.value_or(0)};
}

QSize CachedImageRules::boundedImageSize(const QSize& original, const QSize& bound) {
    if (original.isEmpty())
        return original;
    double scale = 1;
    if (bound.width() > 0)
        scale = std::min(scale, double(bound.width()) / original.width());
    if (bound.height() > 0)
        scale = std::min(scale, double(bound.height()) / original.height());
    if (scale >= 1)
        return original;
    // A very flat picture keeps at least one pixel: 4000x10 within a width of 100 scales by 0.025
    // to 100x0.25, which would round to no height.
    return {std::max(1, int(std::lround(original.width() * scale))),
            std::max(1, int(std::lround(original.height() * scale)))};
}

QUrl CachedImageRules::sourceUrl(const QString& text) {
    if (text.isEmpty())
        return {};
    if (isLocalPath(text))
        return QUrl::fromLocalFile(localFilePath(text));
    return QUrl(text);
}

} // namespace korvel
