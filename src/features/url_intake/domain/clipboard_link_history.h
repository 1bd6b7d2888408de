#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// The extraction history's record of links that came from the clipboard.
class ClipboardLinkHistory {
public:
    virtual ~ClipboardLinkHistory() = default;
    virtual QCoro::Task<> rememberClipboardUrl(QString url) = 0;
};

} // namespace korvel
