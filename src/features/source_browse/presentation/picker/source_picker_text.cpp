/*
 * Builds plural and date-time texts on the virtual lookups, converting a moment to local time once
 * before its date and time are formatted.
 */
#include "features/source_browse/presentation/picker/source_picker_text.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QString SourcePickerText::count(const QString& key, qint64 count) const {
    return plural(key, count, {{u"count"_s, count}});
}

QString SourcePickerText::localTime(const QDateTime& moment) const {
    const QDateTime local = moment.toLocalTime();
    return date(local) + u", "_s + time(local);
}

} // namespace korvel
