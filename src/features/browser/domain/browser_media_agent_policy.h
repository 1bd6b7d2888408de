#pragma once

#include "core/utils/json.h"

#include <QSet>
#include <QString>
#include <array>

namespace korvel {

// Which of the page agent's site adapters may run in the in-app browser.
struct BrowserMediaAgentPolicy {
    static constexpr std::array<const char*, 6> adapters{"youtube", "tiktok", "instagram", "facebook", "x", "vimeo"};

    bool enabled = true;
    QSet<QString> disabledAdapters;

    // Each adapter, in the order above, mapped to whether it runs.
    Json adapterFlags() const {
        Json flags = Json::object();
        for (const char* name : adapters)
            flags[name] = !disabledAdapters.contains(QString::fromLatin1(name));
        return flags;
    }
};

} // namespace korvel
