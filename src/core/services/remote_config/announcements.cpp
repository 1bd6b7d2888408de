/*
 * Filters the announcements for display and keeps the list of dismissed ids in the preferences.
 * Dismissals of this run hide any announcement, remembered ones spare the critical type. The
 * stored list runs from the oldest dismissal to the newest.
 */
#include "core/services/remote_config/announcements.h"

#include "core/storage/preferences/preference_store.h"

namespace korvel {

namespace {

constexpr qsizetype kRememberedDismissals = 200;

std::optional<QDateTime> parsedTime(const std::optional<QString>& text)
{
    // A missing time and one that does not parse both give nothing, and the filter then treats
    // that end of the period as open.
    if (!text)
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time.toUTC()) : std::nullopt;
}

} // namespace

QList<AnnouncementResponse> visibleAnnouncements(const QList<AnnouncementResponse>& announcements,
                                                 const QSet<QString>& runDismissedIds, const QDateTime& now,
                                                 const QSet<QString>& rememberedDismissedIds)
{
    const QDateTime utcNow = now.toUTC();
    QList<AnnouncementResponse> visible;
    for (const AnnouncementResponse& announcement : announcements) {
        if (runDismissedIds.contains(announcement.id))
            continue;
        if (announcement.type != QStringLiteral("critical") && rememberedDismissedIds.contains(announcement.id))
            continue;
        const auto startsAt = parsedTime(announcement.startsAt);
        // Both ends belong to the period: an announcement that starts or expires exactly now is
        // still shown.
        if (startsAt && *startsAt > utcNow)
            continue;
        const auto expiresAt = parsedTime(announcement.expiresAt);
        if (expiresAt && *expiresAt < utcNow)
            continue;
        visible.append(announcement);
    }
    return visible;
}

QSet<QString> rememberedAnnouncementDismissals(const PreferenceStore& preferences)
{
    try {
        const QStringList stored = preferences.getStringList(kAnnouncementsDismissedKey).value_or(QStringList());
        return QSet<QString>(stored.begin(), stored.end());
    } catch (const std::exception&) {
        return {};
    }
}

QCoro::Task<> rememberAnnouncementDismissal(std::shared_ptr<PreferenceStore> preferences,
                                            AnnouncementResponse announcement)
{
    if (announcement.type == QStringLiteral("critical"))
        co_return;
    QStringList stored;
    try {
        stored = preferences->getStringList(kAnnouncementsDismissedKey).value_or(QStringList());
    } catch (const std::exception&) {
        stored.clear(); // a value of another type is replaced
    }
    // A repeated dismissal writes nothing and keeps its old place, so age in the list counts from
    // the first dismissal.
    if (stored.contains(announcement.id))
        co_return;
    stored.append(announcement.id);
    // The oldest ids at the front go first: with 200 stored, a new one makes 201, and mid(1) drops
    // the first.
    if (stored.size() > kRememberedDismissals)
        stored = stored.mid(stored.size() - kRememberedDismissals);
    co_await preferences->setStringList(kAnnouncementsDismissedKey, stored);
}

} // namespace korvel
