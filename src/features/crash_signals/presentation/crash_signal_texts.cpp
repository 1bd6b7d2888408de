#include "features/crash_signals/presentation/crash_signal_texts.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/bidi.h"
#include "core/utils/format/formatters.h"

#include <QStringList>

namespace korvel {

namespace {

const Formatters& formatters()
{
    static const Formatters shared(QLocale(), {}, nullptr);
    return shared;
}

} // namespace

QString signalDate(Instant instant)
{
    return fsiIsolate(formatters().formatDate(toLocalDateTime(instant)));
}

QString signalTime(Instant instant)
{
    return fsiIsolate(formatters().formatTime(toLocalDateTime(instant)));
}

QString crashQuitSentence(Instant instant, bool again)
{
    const QString key = again ? QStringLiteral("signals.crash.quitAgainOn") : QStringLiteral("signals.crash.quitOn");
    return AppLocalizations::tr(key, {},
                                {{QStringLiteral("appName"), AppLocalizations::appName()},
                                 {QStringLiteral("date"), signalDate(instant)},
                                 {QStringLiteral("time"), signalTime(instant)}});
}

QString crashPreviewText(const Json& payload)
{
    QStringList lines;
    for (const auto& [key, value] : payload.items()) {
        const QString text = value.is_string() ? jsonString(value) : QString::fromStdString(value.dump());
        const QString name = QString::fromStdString(key);
        if (!text.contains(QLatin1Char('\n'))) {
            lines << name + QStringLiteral(": ") + text;
            continue;
        }
        QStringList indented;
        for (const QString& line : text.split(QLatin1Char('\n')))
            indented << QStringLiteral("  ") + line;
        lines << name + QStringLiteral(":\n") + indented.join(QLatin1Char('\n'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace korvel
