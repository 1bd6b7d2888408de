/*
 * Orders two releases as -1, 0 or 1, by sequence number where the installed one has it and by
 * version text otherwise.
 */
#include "features/browser/domain/browser_release_order.h"

#include <QStringList>

namespace korvel::browser {

namespace {
// Splits at the first hyphen, so "1.2.0-beta-2" gives "1.2.0" and "beta-2".
std::pair<QString, std::optional<QString>> splitPrerelease(const QString& version) {
    const qsizetype hyphen = version.indexOf(QLatin1Char('-'));
    if (hyphen < 0)
        return {version, std::nullopt};
    return {version.left(hyphen), version.mid(hyphen + 1)};
}

int compareSemanticVersions(const QString& first, const QString& second) {
    const auto [firstCore, firstPre] = splitPrerelease(first);
    const auto [secondCore, secondPre] = splitPrerelease(second);
    const QStringList a = firstCore.split(QLatin1Char('.'));
    const QStringList b = secondCore.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        // A missing or non-numeric part reads as 0. Parts compare as numbers: 1.10.0 is newer than
        // 1.9.3, since 10 > 9.
        const qulonglong x = a.value(i).toULongLong();
        const qulonglong y = b.value(i).toULongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal numbers a prerelease comes before its release: 1.2.0-beta against 1.2.0 gives -1.
    if (firstPre.has_value() != secondPre.has_value())
        return firstPre ? -1 : 1;
    return QString::compare(first, second) < 0 ? -1 : (first == second ? 0 : 1);
}
} // namespace

int compareReleases(const QString& candidateVersion, qint64 candidateSequence,
                    const QString& installedVersion, std::optional<qint64> installedSequence) {
    // The sequence alone decides here, whatever the version texts say.
    if (installedSequence)
        return candidateSequence < *installedSequence ? -1
                                                      : (candidateSequence == *installedSequence ? 0 : 1);
    return compareSemanticVersions(candidateVersion, installedVersion);
}

} // namespace korvel::browser
