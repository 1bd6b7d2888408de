#pragma once

#include "features/support/domain/incident_rules.h"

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
// What the note said before a correction: the old cause, the old advice,
// or the old word on signing in.
QString correctionOldText(const IncidentDto& incident, const IncidentCorrectionDto& correction);
// A line the incident watcher or the incident note wrote to the messages
// timeline; none for a line of another kind.
std::optional<QString> incidentLineText(const QString& kind, const QMap<QString, QString>& args);
// The body of the system notification that a fix is ready for `count`
// failed downloads of a site.
QString fixBodyText(qint64 count, const QString& site);

} // namespace korvel
