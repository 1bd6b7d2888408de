/*
 * Turns a partial response's range header into three checked numbers.
 */
#include "core/services/app_update/update_content_range.h"

#include <QRegularExpression>

namespace korvel {

std::optional<UpdateContentRange> UpdateContentRange::parse(const QString& header)
{
    // At most 18 digits always fit a qint64, so the conversions below cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d{1,18})-(\\d{1,18})/(\\d{1,18})\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(header);
    if (!match.hasMatch())
        return std::nullopt;
    UpdateContentRange range{match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                             match.captured(3).toLongLong()};
    // The end is inclusive: "bytes 100-199/200" passes, "bytes 100-200/200" does not.
    if (range.end < range.start || range.total <= range.end)
        return std::nullopt;
    return range;
}

} // namespace korvel
