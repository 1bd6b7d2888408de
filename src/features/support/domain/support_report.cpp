#include "features/support/domain/support_report.h"

#include <QSysInfo>

namespace korvel {

QString SupportReport::toPlainText() const
{
    QStringList lines{
        QStringLiteral("App: ") + appVersion,
        QStringLiteral("OS: ") + operatingSystem,
        QStringLiteral("Language: ") + language,
        QStringLiteral("Engine: ") + engine,
        QStringLiteral("Proxy: ") + (proxy ? QStringLiteral("on") : QStringLiteral("off")),
        QStringLiteral("Parallel: ") + QString::number(parallelDownloads),
    };
    for (const auto& [id, status] : tools)
        lines << id + QStringLiteral(": ") + status;
    if (recentFailures.isEmpty()) {
        lines << QStringLiteral("Recent failures: none");
    } else {
        lines << QStringLiteral("Recent failures:");
        for (const QString& failure : recentFailures)
            lines << QStringLiteral("- ") + failure;
    }
    return lines.join(QLatin1Char('\n'));
}

QString supportOperatingSystem()
{
    return QStringLiteral("linux ") + QSysInfo::prettyProductName() + QStringLiteral(" (kernel ")
        + QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString supportLanguage(const QLocale& locale)
{
    QStringList parts{QLocale::languageToCode(locale.language())};
    const QLocale usual(locale.language(), locale.territory());
    if (locale.script() != QLocale::AnyScript && locale.script() != usual.script())
        parts << QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        parts << QLocale::territoryToCode(locale.territory());
    return parts.join(QLatin1Char('_'));
}

} // namespace korvel
