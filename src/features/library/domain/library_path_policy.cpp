/*
 * Reduces folder paths to one textual form and bases the containment tests and the collection
 * folder limits on it. The comparisons work on text alone: symbolic links are not followed and
 * case matters. ensureCollectionDirectory only checks, creating nothing, and throws at the first
 * broken rule: characters, then bytes in the name, then total length.
 */
#include "features/library/domain/library_path_policy.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvel {

QString LibraryPathPolicy::canonical(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path.trimmed()).absoluteFilePath());
}

bool LibraryPathPolicy::isStorableName(const QString& name)
{
    // UTF-8 bytes count, not characters: 85 characters of three bytes make 255 and pass, 86 make
    // 258 and fail.
    return name.toUtf8().size() <= kMaxNameBytes;
}

bool LibraryPathPolicy::isSameOrInside(const QString& root, const QString& candidate)
{
    const QString r = canonical(root);
    const QString c = canonical(candidate);
    return c == r || isStrictlyInside(r, c);
}

bool LibraryPathPolicy::isStrictlyInside(const QString& root, const QString& candidate)
{
    const QString r = canonical(root);
    const QString c = canonical(candidate);
    // The trailing separator keeps siblings out: "/a/library" starts with "/a/lib" but not with
    // "/a/lib/". The root "/" already ends in one, and a second would match no canonical path.
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    return c != r && c.startsWith(prefix);
}

void LibraryPathPolicy::ensureCollectionDirectory(const QString& folder)
{
    const QString resolved = canonical(folder);
    // Only the last segment is checked for characters and bytes; the folders above it count only
    // towards the total length.
    const QString last = resolved.section(QLatin1Char('/'), -1);
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"|?*]"));
    if (resolved != QLatin1String("/") && last.contains(forbidden))
        throw AppException::validation(QStringLiteral("Collection name contains invalid characters"),
                                       ValidationErrors{{QStringLiteral("collectionName"), QStringLiteral("invalid")}});
    // A name of 120 characters may take more bytes than a Linux folder name can.
    if (!isStorableName(last))
        throw AppException::validation(
            QStringLiteral("Collection path is too long. Choose a shorter Library Root or Collection name."),
            ValidationErrors{{QStringLiteral("collectionName"), QStringLiteral("invalid")}});
    // A folder of at most 163 characters leaves, within 260, a separator and
    // 96 characters for the names of the files saved in it.
    if (resolved.size() >= 164)
        throw AppException::validation(
            QStringLiteral("Collection path is too long. Choose a shorter Library Root or Collection name."));
}

} // namespace korvel
