/*
 * Turns the build's stamped constants into QStrings and formats the version text. The short id and
 * the version text both depend on the full-id check, so a missing or cut-off commit id is left out
 * rather than shown.
 */
#include "core/config/build_info.h"

#include "core/config/build_constants.h"

namespace korvel {

QString BuildInfo::sourceSha() { return QString::fromUtf8(build::kSourceSha); }
QString BuildInfo::buildId() { return QString::fromUtf8(build::kBuildId); }

bool BuildInfo::isFullSha(const QString& sha)
{
    if (sha.size() != 40)
        return false;
    // Capitals fail here too: an id containing "A" to "F" counts as no id.
    for (QChar c : sha)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QString BuildInfo::shortSourceSha(const QString& sha) { return isFullSha(sha) ? sha.left(9) : QString(); }

QString BuildInfo::aboutVersionText(const QString& version, const QString& buildNumber, const QString& sha)
{
    QString text = QStringLiteral("v") + version;
    if (!buildNumber.isEmpty())
        text += QLatin1Char('+') + buildNumber;
    if (isFullSha(sha))
        text += QStringLiteral(" (") + shortSourceSha(sha) + QLatin1Char(')');
    return text;
}

} // namespace korvel
