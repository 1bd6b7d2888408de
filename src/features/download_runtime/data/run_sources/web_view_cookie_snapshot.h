#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class WebViewCookieSnapshotService;

// The web view's cookies for the URL as Netscape text, or none; a copy that
// overran its time is reported as CookieSnapshotTimedOut.
QCoro::Task<std::optional<QString>>
netscapeOrTimedOut(std::shared_ptr<WebViewCookieSnapshotService> snapshots, QString url);

} // namespace korvel
