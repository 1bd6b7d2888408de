/*
 * Turns crash events and report payloads into display text. crashSignalLineText picks a sentence
 * by the line's kind, reads its inputs from string arguments and passes them to crashQuitSentence,
 * fixSentence or the plural lookup. Dates, times and versions are wrapped in directional isolates
 * before they enter a translated sentence. Nothing is kept between calls except one shared
 * formatter.
 */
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

QString withReported(QString sentence, bool reported)
{
    if (!reported)
        return sentence;
    const QString suffix = AppLocalizations::tr(QStringLiteral("signals.crash.reported"));
    // U+3002 is the ideographic full stop. A sentence that ends with it takes the suffix directly,
    // as such scripts put no space between sentences; others get one space first.
    return sentence.endsWith(QChar(0x3002)) ? sentence + suffix : sentence + QLatin1Char(' ') + suffix;
}

QString fixSentence(const QString& key, Instant at, const QMap<QString, QString>& args)
{
    // A missing version stays an empty string. Isolating it would yield invisible marks around
    // nothing, and the argument would no longer be empty.
    const QString version = args.value(QStringLiteral("version"));
    return AppLocalizations::tr(key, {},
                                {{QStringLiteral("appName"), AppLocalizations::appName()},
                                 {QStringLiteral("date"), signalDate(at)},
                                 {QStringLiteral("version"), version.isEmpty() ? version : fsiIsolate(version)}});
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
        // Strings are taken as they are, without JSON quotes; other values are shown as JSON text,
        // so true reads "true" and a nested object appears in its dumped form.
        const QString text = value.is_string() ? jsonString(value) : QString::fromStdString(value.dump());
        const QString name = QString::fromStdString(key);
        if (!text.contains(QLatin1Char('\n'))) {
            lines << name + QStringLiteral(": ") + text;
            continue;
        }
        // For the key "log" and the value "a\nb" this yields "log:", then "  a" and "  b" on lines
        // of their own. The indent keeps a value's line from passing for another entry.
        QStringList indented;
        for (const QString& line : text.split(QLatin1Char('\n')))
            indented << QStringLiteral("  ") + line;
        lines << name + QStringLiteral(":\n") + indented.join(QLatin1Char('\n'));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> crashSignalLineText(const QString& kind, Instant lineAt, const QMap<QString, QString>& args)
{
    const QString atText = args.value(QStringLiteral("at"));
    const QDateTime parsed = QDateTime::fromString(atText, Qt::ISODateWithMs);
    // The "at" argument may carry its own offset, so it is brought to UTC before conversion. A
    // missing or malformed one parses as invalid and the line's own time is used.
    const Instant at = parsed.isValid() ? fromDateTime(parsed.toUTC()) : lineAt;
    const bool reported = args.value(QStringLiteral("reported")) == QLatin1String("1");
    if (kind == QLatin1String("crashSeen"))
        return withReported(crashQuitSentence(at), reported);
    if (kind == QLatin1String("downloadsInterrupted")) {
        bool ok = false;
        // A missing or non-numeric count makes toLongLong report failure and return 0; 1 replaces
        // it, so the sentence doesn't speak of zero downloads.
        qint64 n = args.value(QStringLiteral("n")).toLongLong(&ok);
        if (!ok)
            n = 1;
        return AppLocalizations::cldrPlural(QStringLiteral("signals.crash.interrupted"), n,
                                            {{QStringLiteral("appName"), AppLocalizations::appName()},
                                             {QStringLiteral("n"), QString::number(n)}});
    }
    if (kind == QLatin1String("crashFixOffered"))
        return fixSentence(QStringLiteral("signals.crash.fixOffered"), at, args);
    if (kind == QLatin1String("crashFixHeld"))
        return fixSentence(QStringLiteral("signals.crash.fixHeld"), at, args);
    if (kind == QLatin1String("crashAgain"))
        return withReported(fixSentence(QStringLiteral("signals.crash.againWith"), at, args), reported);
    return std::nullopt;
}

} // namespace korvel
