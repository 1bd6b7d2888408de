#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_error_code.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

struct DownloadEntity;

// Order matters: the support screen maps some values to settings sections by it.
enum class RecommendedActionType {
    autoRetry,
    updateYtdlp,
    checkNetwork,
    useVpn,
    addCookies,
    changeSavePath,
    freeDiskSpace,
    tryAlternateQuality,
    waitAndRetry,
    manualRetry
};

struct RecommendedAction {
    // The action's name in the translations ("diagnostics.action.<key>Desc").
    QString key;
    QString description;
    RecommendedActionType type = RecommendedActionType::manualRetry;
    bool operator==(const RecommendedAction&) const = default;
};

// One recorded failure, as whatever writes "agent_error_incidents" stores it.
struct ErrorIncident {
    QString platform;
    DownloadErrorCode code = DownloadErrorCode::unknown;
    std::optional<QString> d;
    std::optional<QString> u;
    Instant time{};
    bool healed = false;
};

// A failure that keeps coming back, on one site or across sites.
struct ErrorPattern {
    DownloadErrorCode code = DownloadErrorCode::unknown;
    std::optional<QString> platform;
    int count = 0;
    Instant firstSeen{};
    Instant lastSeen{};
    int healedCount = 0;

    // Seen three times or more, the last within a day of `now`.
    bool isHot(Instant now) const;
    QString timeSpan() const;
};

struct ErrorDiagnosis {
    DownloadErrorCode code = DownloadErrorCode::unknown;
    QString title;
    QString explanation;
    QList<RecommendedAction> actions;
};

// The incidents' stored JSON array; throws on any fault of the whole list.
QList<ErrorIncident> parseErrorIncidents(const QString& stored);
QString errorIncidentsToJson(const QList<ErrorIncident>& incidents);
// Per-site patterns of two or more, then cross-site ones; hot first, then by count.
QList<ErrorPattern> computeErrorPatterns(const QList<ErrorIncident>& incidents, Instant now);

// A failed download's headline, explanation and recommended actions,
// strengthened by the recurring patterns read once when it is made.
class ErrorDiagnostics final {
public:
    // An unreadable stored list is logged and gives no patterns.
    ErrorDiagnostics(const std::optional<QString>& storedIncidents, std::shared_ptr<const Clock> clock);

    const QList<ErrorPattern>& patterns() const { return m_patterns; }
    ErrorDiagnosis diagnose(const DownloadEntity& download) const;

private:
    std::shared_ptr<const Clock> m_clock;
    QList<ErrorPattern> m_patterns;
};

} // namespace korvel
