#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/clock.h"
#include "core/providers/state_notifier.h"
#include "features/incidents/data/failure_advice_ports.h"
#include "features/incidents/domain/failure_advice.h"
#include "features/incidents/domain/incident_screen_ports.h"

#include <QHash>
#include <QMap>
#include <QVariantMap>
#include <memory>

namespace korvel {

class PreferenceStore;
struct DownloadEntity;

// The disproven advice by error code, at most one per code.
struct FailureAdviceState {
    QMap<QString, DisprovenAdvice> disproven;
    bool operator==(const FailureAdviceState&) const = default;
};

// Decides the advice each failure card shows and learns when a network
// advice did not help: a retry from the card a minute or more after the
// advice was first shown that fails again with the same error disproves it
// for this application version and this published advice.
class FailureAdviceNotifier final : public StateNotifier<FailureAdviceState>,
                                    public AdviceShownLog,
                                    public AdviceRetryLog {
    Q_OBJECT
public:
    // A disproof holds for `appVersion`, the version running.
    FailureAdviceNotifier(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<AdviceEvents> events,
                          std::shared_ptr<const PublishedAdvice> published, QString appVersion,
                          std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

    void cardShown(const QString& adviceId, const QString& downloadKey, const QString& errorCode) override;
    std::optional<Instant> firstShownAt(const QString& adviceId, const QString& downloadKey,
                                        const QString& errorCode) const;
    void cardRetried(qint64 downloadId, const QString& adviceId, const QString& downloadKey,
                     const QString& errorCode) override;
    void cardRetryRefused(qint64 downloadId) override;
    // Advances the pending retries; called on every change of the downloads.
    void observe(const DownloadRecords& downloads);
    CardAdvice adviceFor(const std::optional<QString>& defaultId, const QString& downloadKey,
                         const QString& errorCode) const;

    static constexpr const char* storageKey = "user_signals.advice.v1";
    static constexpr qsizetype maxReported = 200;

private:
    struct Pending {
        bool left = false;
        CardRetry retry;
    };

    void load();
    void save();

    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<AdviceEvents> m_events;
    std::shared_ptr<const PublishedAdvice> m_published;
    QString m_appVersion;
    std::shared_ptr<const Clock> m_clock;
    QHash<QString, Instant> m_shown;
    QHash<qint64, Pending> m_pending;
    QStringList m_reported;
};

} // namespace korvel
