#include "features/extraction/domain/extraction/direct_file_name.h"

#include "core/utils/files/file_utils.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

std::optional<DirectFileName> DirectFileName::fromUrl(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return std::nullopt;
    // Split before decoding, so an encoded slash stays inside its segment.
    const QString path = parsed.path(QUrl::FullyEncoded);
    const QString segment = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    static const QRegularExpression named(QStringLiteral("^(.*[^.])\\.([A-Za-z0-9]{1,8})$"));
    const QRegularExpressionMatch match = named.match(segment);
    if (!match.hasMatch())
        return std::nullopt;
    const QString title = match.captured(1).trimmed();
    if (title.isEmpty() || title == QStringLiteral(".") || title == QStringLiteral(".."))
        return std::nullopt;
    return DirectFileName{title, FileUtils::sanitizeFilename(title), match.captured(2).toLower()};
}

} // namespace korvel
