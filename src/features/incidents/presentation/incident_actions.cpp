/*
 * Carries out what a user can ask for from a failure: writing to a person with the details
 * attached, or reading the help for an advice. openTalkToPerson gathers the failures of the same
 * site and error, has talkToPersonCard summarise them and hands the card to the messages panel
 * together with the row's id.
 */
#include "features/incidents/presentation/incident_actions.h"

#include "core/config/app_constants.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "features/incidents/domain/failure_rows.h"
#include "features/support/domain/messages_panel.h"

#include <QSysInfo>
#include <algorithm>

namespace korvel {

DeviceCardDto talkToPersonCard(const FailedRow& row, const std::optional<FailureFacts>& facts,
                               QList<FailedRow> sameFailures, const QString& appVersion, const QString& os)
{
    // The first and last elements are read below as the time bounds, so the order matters. The
    // list is a by-value copy, so sorting leaves the caller's rows alone.
    std::stable_sort(sameFailures.begin(), sameFailures.end(),
                     [](const FailedRow& a, const FailedRow& b) { return a.at < b.at; });
    DeviceCardDto card;
    card.site = row.site;
    card.errorCode = row.code;
    if (facts)
        card.phase = facts->phase;
    // Failures at 09:20, 09:00 and 09:05 give a count of 3, first 09:00 and last 09:20. An empty
    // list gives a count of 1 with the row's own time as both bounds.
    card.failedCount = sameFailures.isEmpty() ? 1 : sameFailures.size();
    card.firstFailedAt = toUtcDateTime(sameFailures.isEmpty() ? row.at : sameFailures.first().at);
    card.lastFailedAt = toUtcDateTime(sameFailures.isEmpty() ? row.at : sameFailures.last().at);
    card.appVersion = appVersion;
    if (facts)
        card.engineVersion = facts->engine;
    card.os = os;
    // Without facts the proxy is reported as not in use, while phase and engine version keep the
    // card's defaults.
    card.proxyInUse = facts && facts->proxy;
    return card;
}

void openTalkToPerson(const FailureRows& rows, MessagesPanel& panel, const FailedRow& row,
                      const std::optional<FailureFacts>& facts)
{
    panel.openWithCard(talkToPersonCard(row, facts, rows.failedOf(row.site, row.code), AppConstants::version(),
                                        thisSystemLabel()),
                       row.id);
}

void openAdviceHelp(StateCell<QString>& faqFocus, NavigationNotifier& navigation, const QString& adviceId)
{
    // Set before the tab changes, so the advice id is already in place when navigation starts.
    faqFocus.set(adviceId);
    navigation.navigateToTab(Destination::support);
}

QString thisSystemLabel()
{
    // The Windows edition rule reads a Windows build number, which this
    // system has not; its own product name says what it is.
    return QSysInfo::prettyProductName();
}

} // namespace korvel
