#pragma once

#include "features/incidents/domain/incident_rules.h"

#include <QString>
#include <optional>

namespace korvel {

// Display name of a site key ("youtube" gives "YouTube").
QString siteLabel(const QString& site);
// False for an empty, "unknown", "generic" or "other" key.
bool hasSiteName(const QString& site);
QString incidentCauseText(const QString& cause, const QString& site);
QString incidentAdviceText(const QString& advice);
QString incidentStateText(const QString& state);
QString cardLineText(const CardLine& line);
// Local time of day of an ISO-8601 text; empty when absent or unreadable.
QString localTime(const std::optional<QString>& iso);
QString adviceText(const QString& adviceId);

} // namespace korvel
