#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel {

// What a tab's page bridge hands on, once a message has passed its checks:
// the tab that owns the bridge answers each.
class BrowserPageAgentHost {
public:
    virtual ~BrowserPageAgentHost() = default;
    // The agent's download button was pressed on the shown page.
    virtual void openDownloadOptions() = 0;
    // A catalog of the shown page is asked for; the page's YouTube player
    // data is read afresh first.
    virtual void catalogRequested() = 0;
    // A catalog of the shown page came back.
    virtual void catalogResolved(const Json& catalog) = 0;
    // The agent reported its findings on the shown page.
    virtual void agentReported(int count) = 0;
    // The newest stream token YouTube's player sent from `page`.
    virtual std::optional<QString> newestGvsPoToken(const QString& page) const = 0;
};

} // namespace korvel
