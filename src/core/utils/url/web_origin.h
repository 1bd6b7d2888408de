#pragma once

#include <QString>
#include <QUrl>

namespace korvel {

// Scheme, "://" and host, with the port only when it is not the scheme's
// default: the origin a browser names in its header scopes.
QString webOrigin(const QUrl& url);

} // namespace korvel
