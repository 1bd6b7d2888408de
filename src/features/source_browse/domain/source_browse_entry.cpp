/*
 * Turns the loose texts reported for an entry into typed facts: availability, the reason for being
 * unavailable, upload date and live status. The availability words are judged only in
 * entryAvailability, and unavailableReason and applyAvailability go through it, so the enum and
 * the reason cannot disagree. No state is kept, and texts are trimmed before they are read.
 */
#include "features/source_browse/domain/source_browse_entry.h"

#include "core/utils/enum_names.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

namespace korvel {

namespace {
// Names stand in the order of the enumerators, so adding or moving one in the header needs the
// same change here.
constexpr EnumNameTable<SourceEntryKind, 4> kEntryKinds{{"media", "collection", "publisher", "unavailable"}};
constexpr EnumNameTable<SourceEntryAvailability, 3> kAvailabilities{{"available", "unavailable", "unknown"}};
} // namespace

QString toString(SourceEntryKind value) {
    return enumName(kEntryKinds, value);
}
QString toString(SourceEntryAvailability value) {
    return enumName(kAvailabilities, value);
}

std::optional<QString> SourceEntryValues::nonBlank(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

SourceEntryAvailability SourceEntryValues::entryAvailability(const std::optional<QString>& availability) {
    // Missing and blank text both end as an empty tag, and an entry that says nothing about its
    // availability counts as available. Matching ignores case: " Premium_Only " becomes
    // "premium_only" and is unavailable.
    const QString tag = availability ? availability->trimmed().toLower() : QString();
    if (tag.isEmpty())
        return SourceEntryAvailability::available;
    static const QStringList unavailable{QStringLiteral("private"),         QStringLiteral("premium_only"),
                                         QStringLiteral("subscriber_only"), QStringLiteral("needs_auth"),
                                         QStringLiteral("unavailable"),     QStringLiteral("removed")};
    if (unavailable.contains(tag))
        return SourceEntryAvailability::unavailable;
    if (tag == QLatin1String("public") || tag == QLatin1String("unlisted"))
        return SourceEntryAvailability::available;
    // An unlisted word stays unknown, which is not a refusal: supportsLiveWatch turns away only
    // unavailable entries.
    return SourceEntryAvailability::unknown;
}

std::optional<QString> SourceEntryValues::unavailableReason(const std::optional<QString>& availability) {
    // The reason keeps the case it came in, since nonBlank trims but does not lower it.
    return entryAvailability(availability) == SourceEntryAvailability::unavailable ? nonBlank(availability)
                                                                                   : std::nullopt;
}

std::optional<QDateTime> SourceEntryValues::parseUploadDate(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString digits = text->trimmed();
    // Signs and blanks would parse as numbers too; only digits make a date.
    if (digits.size() != 8 ||
        !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // toInt reads base 10, so a leading zero is harmless: "20240229" gives 2024, 2 and 29 and
    // passes, while "20230229" gives an invalid QDate and no date.
    const int year = digits.mid(0, 4).toInt();
    const int month = digits.mid(4, 2).toInt();
    const int day = digits.mid(6, 2).toInt();
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day)
        return std::nullopt;
    return QDateTime(date, QTime(0, 0));
}

bool SourceEntryValues::supportsLiveWatch(const SourceBrowseEntry& entry) {
    if (entry.kind != SourceEntryKind::media || entry.availability == SourceEntryAvailability::unavailable)
        return false;
    const QString status = entry.liveStatus ? entry.liveStatus->trimmed().toLower() : QString();
    return status == QLatin1String("is_upcoming") || status == QLatin1String("post_live");
}

void SourceEntryValues::applyAvailability(SourceBrowseEntry& entry,
                                          const std::optional<QString>& availability,
                                          const std::optional<QString>& liveStatus) {
    // All four fields are overwritten, so an entry that is filled again keeps no old reason or
    // live status.
    entry.availability = entryAvailability(availability);
    entry.unavailableReason = unavailableReason(availability);
    entry.rawAvailability = nonBlank(availability);
    entry.liveStatus = nonBlank(liveStatus);
}

} // namespace korvel
