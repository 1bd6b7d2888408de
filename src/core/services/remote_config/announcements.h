#pragma once

#include "core/network/backend_dtos.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <memory>

namespace korvel {

class PreferenceStore;

inline const QString kAnnouncementsDismissedKey = QStringLiteral("announcements_dismissed_v1");

// The announcements the home screen shows, in the order given: not dismissed
// in this run, not dismissed before unless critical, started and not expired.
QList<AnnouncementResponse> visibleAnnouncements(const QList<AnnouncementResponse>& announcements,
                                                 const QSet<QString>& runDismissedIds, const QDateTime& now,
                                                 const QSet<QString>& rememberedDismissedIds);
// Empty when the stored value is absent or unreadable.
QSet<QString> rememberedAnnouncementDismissals(const PreferenceStore& preferences);
// Remembers the newest 200 dismissals; critical announcements always come back.
QCoro::Task<> rememberAnnouncementDismissal(std::shared_ptr<PreferenceStore> preferences,
                                            AnnouncementResponse announcement);

} // namespace korvel
