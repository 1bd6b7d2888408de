#pragma once

#include "core/platform/clock.h"
#include "features/support/domain/incident_rules.h"

#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>

namespace korvel {

// The failed download the composer offers to attach: the newest of the last
// 24 hours (one exactly 24 hours old still counts, the first of equal times
// wins), never the one the user took off the message.
std::optional<FailedRow> attachableFailure(const QList<FailedRow>& rows,
                                           const std::optional<QString>& dismissedId, Instant now);

// Words or a card make a message, and only one goes out at a time.
bool composerCanSend(const QString& text, bool hasCard, bool sending);

// The properties of "messages_send_result": the failure (none on success)
// says its network status and the backend's code; any other failure is
// "not_network".
QVariantMap sendResultProperties(const std::exception_ptr& failure, bool hasCard, bool logChip,
                                 const QString& kind, qsizetype timeZoneNameLength);

} // namespace korvel
