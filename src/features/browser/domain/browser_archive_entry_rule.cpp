#include "features/browser/domain/browser_archive_entry_rule.h"

#include <QRegularExpression>
#include <QStringList>

namespace korvel::browser {

QString normalisedEntryName(const QString& name) {
    QString normalised = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (normalised.endsWith(QLatin1Char('/')))
        normalised.chop(1);
    return normalised;
}

bool isSafeArchiveEntry(const QString& name) {
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(?:\\.|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char(':')))
        return false;
    const QString normalised = normalisedEntryName(name);
    if (normalised.isEmpty())
        return false;
    for (const QString& segment : normalised.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") ||
            segment.endsWith(QLatin1Char('.')) || segment.endsWith(QLatin1Char(' ')) ||
            device.match(segment).hasMatch())
            return false;
    }
    return true;
}

} // namespace korvel::browser
