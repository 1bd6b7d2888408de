#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

// A target version whose install did not take, counted per hand-off.
struct UpdateNotAppliedRecord {
    QString targetVersion;
    qint64 count = 0;
    std::optional<QString> handoffStep;
    std::optional<QString> appLocation;
    std::optional<QString> lastStartedAt;

    bool needsApplicationsFolder() const;
    bool matchesOffer(const QString& version) const;
    bool operator==(const UpdateNotAppliedRecord&) const = default;
};

// The install ends the process while the helper runs, so the next start
// learns whether the update took: a marker is written at the hand-off and
// reconciled at start-up into "update_install_completed" or a counted
// not-applied record.
class UpdateInstallAckService final {
public:
    static inline const QString kPendingKey = QStringLiteral("app_update_pending_install_v1");
    static inline const QString kNotAppliedKey = QStringLiteral("app_update_not_applied_v1");

    using Flush = std::function<QCoro::Task<bool>()>;
    using Track = std::function<void(const QString& event, const QVariantMap& properties)>;

    static QCoro::Task<> markHandoffStarted(std::shared_ptr<PreferenceStore> preferences, QString previousVersion,
                                            QString source, QString targetVersion, Instant now);
    static QCoro::Task<> reconcileOnStartup(std::shared_ptr<PreferenceStore> preferences, QString runningVersion,
                                            Flush flush, Track track);
    static std::optional<UpdateNotAppliedRecord> readNotApplied(const std::shared_ptr<PreferenceStore>& preferences,
                                                                const QString& runningVersion);
    // Negative, 0 or positive; runs of non-digits separate the numbers.
    static int compareVersions(const QString& a, const QString& b);
};

} // namespace korvel
