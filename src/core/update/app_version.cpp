/*
 * Orders two version texts. parse splits each into numeric core, pre-release and build, and
 * compareAppVersions decides by the first of these that differs. Malformed text is not rejected: a
 * core part without leading digits counts as 0, and a build that is not all digits is dropped.
 */
#include "core/update/app_version.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace korvel {

namespace {
struct AppVersion {
    QList<qint64> core;
    std::optional<QStringList> preRelease;
    // Digits only, compared by length then text, so any size is fine.
    std::optional<QString> build;
};

bool digitsOnly(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    return pattern.match(text).hasMatch();
}

// Once leading zeros are gone the longer number is the larger, and equal lengths compare as text:
// 007 becomes 7 and ranks below 10. One digit is kept, so 000 equals 0.
int compareDigits(QString a, QString b)
{
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a == b ? 0 : (a < b ? -1 : 1);
}

AppVersion parse(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest = rest.mid(1).trimmed();
    AppVersion version;
    // The build is cut off first, so a dash inside it does not start a pre-release: 1.0+5-a is
    // plain 1.0.
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0) {
        const QString build = rest.mid(plus + 1).trimmed();
        if (digitsOnly(build))
            version.build = build;
        rest = rest.left(plus);
    }
    if (const qsizetype dash = rest.indexOf(QLatin1Char('-')); dash >= 0) {
        const QString pre = rest.mid(dash + 1).trimmed();
        // A bare trailing dash, as in 1.0-, leaves a normal release.
        if (!pre.isEmpty())
            version.preRelease = pre.split(QLatin1Char('.'));
        rest = rest.left(dash);
    }
    static const QRegularExpression leadingDigits(QStringLiteral("^\\s*([0-9]+)"));
    for (const QString& part : rest.trimmed().split(QLatin1Char('.'))) {
        const auto match = leadingDigits.match(part);
        version.core << (match.hasMatch() ? match.captured(1).toLongLong() : 0);
    }
    return version;
}

int comparePreRelease(const QStringList& a, const QStringList& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        const bool aDigits = digitsOnly(a[i]);
        const bool bDigits = digitsOnly(b[i]);
        int order = 0;
        // Numbers compare by value, so rc.2 precedes rc.10, and a number ranks below a word.
        if (aDigits && bDigits)
            order = compareDigits(a[i], b[i]);
        else if (aDigits != bDigits)
            order = aDigits ? -1 : 1;
        else
            order = a[i] == b[i] ? 0 : (a[i] < b[i] ? -1 : 1);
        if (order != 0)
            return order;
    }
    if (a.size() == b.size())
        return 0;
    // With all shared parts equal the shorter list is lower: alpha precedes alpha.1.
    return a.size() < b.size() ? -1 : 1;
}
} // namespace

int compareAppVersions(const QString& a, const QString& b)
{
    const AppVersion left = parse(a);
    const AppVersion right = parse(b);
    for (qsizetype i = 0; i < std::max(left.core.size(), right.core.size()); ++i) {
        // Missing parts count as 0, so 1.2 equals 1.2.0.
        const qint64 l = i < left.core.size() ? left.core[i] : 0;
        const qint64 r = i < right.core.size() ? right.core[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    // A pre-release ranks below its release: 2.0-beta precedes 2.0.
    if (left.preRelease.has_value() != right.preRelease.has_value())
        return left.preRelease ? -1 : 1;
    if (left.preRelease) {
        if (const int order = comparePreRelease(*left.preRelease, *right.preRelease); order != 0)
            return order;
    }
    // Builds count only when both sides have one: 1.2+5 precedes 1.2+6, yet equals 1.2.
    if (left.build && right.build)
        return compareDigits(*left.build, *right.build);
    return 0;
}

bool appVersionAtLeast(const QString& a, const QString& b) { return compareAppVersions(a, b) >= 0; }

} // namespace korvel
