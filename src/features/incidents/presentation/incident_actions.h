#pragma once

#include "core/network/state_cell.h"
#include "core/network/support_records.h"
#include "features/support/domain/incident_rules.h"

#include <optional>

namespace korvel {

class FailureRows;
class MessagesPanel;
class NavigationNotifier;

// The device card that goes with a message about one failed download:
// counted over the failures of the same site and error (oldest first), or
// the row alone when there are none.
DeviceCardDto talkToPersonCard(const FailedRow& row, const std::optional<FailureFacts>& facts,
                               QList<FailedRow> sameFailures, const QString& appVersion, const QString& os);

// Opens the messages panel on a message about the failure, with its device
// card; the support screen instead while messages are off.
void openTalkToPerson(const FailureRows& rows, MessagesPanel& panel, const FailedRow& row,
                      const std::optional<FailureFacts>& facts);

// Opens the support screen on the FAQ entry of an advice.
void openAdviceHelp(StateCell<QString>& faqFocus, NavigationNotifier& navigation, const QString& adviceId);

// The operating system as the device card names it.
QString thisSystemLabel();

} // namespace korvel
