#include "core/services/backend/diagnostic_scrubber.h"

#include "core/logging/pii_scrubber.h"

#include <QStringList>

namespace korvel {

namespace {

Json scrubValue(const Json& value)
{
    if (value.is_string())
        return toStdString(scrubString(jsonString(value)));
    if (value.is_array() || value.is_object()) {
        Json copy = value;
        for (auto& item : copy.items())
            item.value() = scrubValue(item.value());
        return copy;
    }
    return value;
}

QString scrubJsonText(const QString& text)
{
    const Json parsed = parseJsonLenient(text.toUtf8());
    if (parsed.is_discarded())
        return scrubString(text);
    return QString::fromStdString(scrubValue(parsed).dump());
}

QString scrubLog(const QString& log)
{
    QStringList lines = log.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = scrubString(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

DiagnosticScrubber DiagnosticScrubber::standard()
{
    return {&korvel::scrubString, &scrubJsonText, &scrubLog, &scrubValue};
}

} // namespace korvel
