#pragma once

#include "core/network/support_records.h"
#include "features/support/domain/support_local_records.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <chrono>
#include <optional>
#include <utility>

namespace korvel {

// One failed download as the incident rules see it.
struct FailedRow {
    QString id;
    QString site;
    QString code;
    Instant at{};
    bool operator==(const FailedRow&) const = default;
};

// One completed download.
struct FinishedRow {
    QString site;
    Instant at{};
    bool operator==(const FinishedRow&) const = default;
};

enum class FlagStatus { live, fixReady, expired };
enum class FixEligibility { noFix, ready, engineNotYet };

enum class CardLineKind { failedRange, botCheck, otherSiteFinished, versions, proxyInUse, reported };

// One line of the device card under a failure, with its text's arguments.
struct CardLine {
    CardLineKind kind;
    QMap<QString, QString> args;
    bool operator==(const CardLine&) const = default;
};

// The fix platform of this build.
inline constexpr char kIncidentPlatform[] = "windows";

// Dotted numeric versions compared piece by piece; a missing or blank
// version is never at least anything.
bool versionAtLeast(const std::optional<QString>& version, const QString& minimum);

std::optional<IncidentFixDto> fixFor(const IncidentDto& incident);
bool failedDespiteFix(const IncidentDto& incident, const std::optional<FailureFacts>& facts);
std::optional<IncidentDto> incidentForRow(const FailedRow& row, const IncidentFeedDto& feed,
                                          const std::optional<FailureFacts>& facts, bool mineDifferent,
                                          bool proxyInUse);
FixEligibility fixEligibility(const IncidentDto& incident, const std::optional<QString>& installed,
                              const std::optional<QString>& installable);
FlagStatus flagStatus(const TellMeFlag& flag, const std::optional<IncidentDto>& incident, Instant now);
bool suppressSignIn(bool cookiesPresent, const std::optional<IncidentDto>& incident, bool mineDifferent, Instant now,
                    bool proxyInUse, const FailedRow& row);
QList<IncidentCorrectionDto> correctionsToShow(const IncidentDto& incident, const std::optional<IncidentSeen>& seen);
bool noNewsSince(const IncidentDto& incident, Instant now);
// The first support window in minutes of the local day.
std::optional<std::pair<int, int>> localSupportWindow(const QList<SupportWindowDto>& windows,
                                                      std::chrono::seconds utcOffset);
QString osLabel(const QString& osVersion);
QList<CardLine> deviceCardLines(const QString& appVersion, const QHash<QString, FailureFacts>& facts,
                                const QList<FinishedRow>& finished, const QList<FailedRow>& failed,
                                const QString& osLabel);

inline constexpr std::chrono::seconds kTellMeDeadline{604'800};

} // namespace korvel
