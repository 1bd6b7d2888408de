/*
 * Fills placeholders in one left-to-right pass: substitute copies the stretch before each brace,
 * appends the argument or the brace itself, and goes on behind it, keeping no state between calls.
 */
#include "core/l10n/text_substitution.h"

namespace korvel::l10n {

namespace {
const QString* namedValue(const NamedArgs& named, QStringView name) {
    // The first entry wins when a name is given twice. The result points into the caller's list,
    // so that list must stay unchanged while it is used.
    for (const auto& [argument, value] : named) {
        if (argument == name)
            return &value;
    }
    return nullptr;
}
} // namespace

QString substitute(const QString& text, const QStringList& positional, const NamedArgs& named) {
    if (!text.contains(QLatin1Char('{')) || (positional.isEmpty() && named.isEmpty()))
        return text;
    QString result;
    result.reserve(text.size() + 16);
    qsizetype nextPositional = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        // In "a { b {n}" the first name read is " b {n", which is no argument, so only the brace
        // is copied and the next round finds "{n}".
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        const QString* value = nullptr;
        if (name.isEmpty()) {
            if (nextPositional < positional.size())
                value = &positional.at(nextPositional++);
        } else {
            value = namedValue(named, name);
        }
        if (value) {
            result += QStringView(text).mid(pos, open - pos);
            result += *value;
            pos = close + 1;
        } else {
            // Not an argument of this call: keep the brace and look again after it.
            result += QStringView(text).mid(pos, open + 1 - pos);
            pos = open + 1;
        }
    }
    result += QStringView(text).mid(pos);
    return result;
}

} // namespace korvel::l10n
