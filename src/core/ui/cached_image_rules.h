#pragma once

#include <QObject>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// How AppCachedImage reads its address and how large it decodes an image:
// never beyond the device pixels at which it is shown, at most 2048 a side.
class CachedImageRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int MaxDecodeSide = 2048;

    using QObject::QObject;

    // A local path rather than a web address: "/", two backslashes (a
    // network share), "file://" or a drive letter with a colon and a slash.
    Q_INVOKABLE static bool isLocalPath(const QString& text);
    // The file path of a local path or file URI; drive paths stay in Windows form.
    Q_INVOKABLE static QString localFilePath(const QString& text);
    // Logical size times the ratio, rounded up and clamped to 1..2048; none
    // for a size or ratio that is not a positive finite number.
    static std::optional<int> boundedCacheDimension(double logical, double ratio);
    // The source size for the image decoder: both bounds for a local file;
    // for a web image only the width, or only the height when it is larger,
    // so the decoder keeps the aspect ratio. An invalid dimension is 0 (no bound).
    Q_INVOKABLE static QSize decodeSize(double width, double height, double ratio, bool local);
    // The size an image of `original` pixels decodes at within `bound`, whose
    // sides of 0 are unbounded: scaled down to fit, keeping its aspect ratio,
    // never up.
    static QSize boundedImageSize(const QSize& original, const QSize& bound);
    // The URL the image element loads: a file URL for a local path.
    Q_INVOKABLE static QUrl sourceUrl(const QString& text);
};

} // namespace korvel
