#include "features/conversion/domain/conversion_failure_text.h"

#include <QRegularExpression>

namespace korvel {

QString conversionMessageWithoutPaths(const QString& message) {
    static const QRegularExpression command(QStringLiteral("\\s*Command:.*"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pathClause(QStringLiteral(", path = '.*?'(?= \\(OS Error|$)"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression quotedPath(QStringLiteral("\\b(?:from|to) '.*?':"));
    QString text = message;
    text.remove(command);
    text.remove(pathClause);
    text.remove(quotedPath);
    return text;
}

bool isConversionEngineStartFailure(const QString& message) {
    return conversionMessageWithoutPaths(message).toLower().contains(QStringLiteral("processexception"));
}

QString sanitizeConversionError(const QString& message, const std::function<bool(const QString&)>& diskFull) {
    if (diskFull && diskFull(message)) {
        return QStringLiteral("Disk full. Free up space on the output or temporary drive, then Retry. "
                              "Conversion will restart from the original input.");
    }
    if (!isConversionEngineStartFailure(message)) {
        const QString lower = conversionMessageWithoutPaths(message).toLower();
        const auto has = [&lower](const char* part) { return lower.contains(QLatin1String(part)); };
        if (has("permission denied"))
            return QStringLiteral("Permission denied — check that the output folder is writable");
        if (has("no such file"))
            return QStringLiteral("Input file not found — it may have been moved or deleted");
        if (has("invalid data found") || has("invalid argument"))
            return QStringLiteral("Invalid data — the input file may be corrupt. Try re-downloading it");
        if (has("codec not found") || (has("encoder") && has("not found")))
            return QStringLiteral("Codec not available — try a different output format or codec in Advanced settings");
        if (has("already exists") && has("overwrite"))
            return QStringLiteral("Output file already exists");
        if (has("out of memory") || has("cannot allocate"))
            return QStringLiteral("Out of memory — try a lower resolution or close other applications");
        if (has("broken pipe") || has("killed"))
            return QStringLiteral("Process was terminated — conversion may have used too much memory");
    }
    if (message.size() <= 200)
        return message;
    return message.left(200) + QStringLiteral("...");
}

} // namespace korvel
