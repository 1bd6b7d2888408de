/*
 * Decides whether a start saves into the vault, and whether a given path lies in its inbox. The
 * first question compares trimmed text with the marker; forStart combines those tests into one
 * result. The second compares folder names, either against a known inbox or by the shape of the
 * path alone.
 */
#include "features/media_types/domain/vault_download_paths.h"

#include <QDir>
#include <QRegularExpression>

namespace korvel::VaultDownloadDestination {

namespace {

bool looksWindows(const QString& path) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[/\\\\]"));
    return path.contains(QLatin1Char('\\')) || drive.match(path).hasMatch();
}

// Windows paths are compared with forward slashes and in lower case; a
// relative path is taken against the current folder under either rule.
QString normalized(const QString& path, bool windows) {
    if (!windows)
        return QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString unified = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!looksWindows(path.left(3)) && !unified.startsWith(QLatin1Char('/')))
        unified = QDir::current().absoluteFilePath(unified);
    return QDir::cleanPath(unified).toLower();
}

} // namespace

bool isMarker(const std::optional<QString>& text) {
    return text && text->trimmed() == kMarker;
}

std::optional<QString> normalizeRuntimeOverride(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty() || isMarker(text))
        return std::nullopt;
    // Trimming serves only the tests above; a kept location returns with its outer spaces.
    return text;
}

bool targetsVault(const std::optional<QString>& ownLocation, const std::optional<QString>& basePath) {
    // A filled own location settles the matter, so a marker in the base path then counts for
    // nothing.
    if (ownLocation && !ownLocation->trimmed().isEmpty())
        return isMarker(ownLocation);
    return isMarker(basePath);
}

StartDestination forStart(const std::optional<QString>& ownLocation, const std::optional<QString>& basePath) {
    // With own "/a" and base the marker this gives {"/a", none, false}; with own blank and base
    // the marker, {none, none, true}.
    return {normalizeRuntimeOverride(ownLocation), normalizeRuntimeOverride(basePath),
            targetsVault(ownLocation, basePath)};
}

bool isInboxPath(const QString& path, const QString& inboxDir) {
    // One Windows-looking text puts both under Windows rules, as the two results must be
    // comparable.
    const bool windows = looksWindows(path) || looksWindows(inboxDir);
    const QString candidate = normalized(path, windows);
    const QString folder = normalized(inboxDir, windows);
    if (candidate == folder)
        return true;
    // The closing slash keeps "/vault/inbox2" out of "/vault/inbox"; a root folder already ends in
    // one.
    return candidate.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool looksLikeInboxPath(const QString& path) {
    const bool windows = looksWindows(path);
    const QString unified = windows ? QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')) : path;
    const QStringList segments =
        QDir::cleanPath(unified).toLower().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Testing i + 1 keeps the second lookup in range, also for no segments.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i)
        if (segments[i] == QLatin1String("vault") && segments[i + 1] == QLatin1String("inbox"))
            return true;
    return false;
}

} // namespace korvel::VaultDownloadDestination
