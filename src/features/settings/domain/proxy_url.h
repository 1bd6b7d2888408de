#pragma once

#include "core/utils/url/proxy_url_text.h"

#include <QStringList>
#include <optional>

namespace korvel {

// Blank entries dropped, the others normalised in order; none when one is invalid.
std::optional<QStringList> normalizeProxyList(const QStringList& entries);

// A proxy URL split into the form that may be stored in the clear (the
// password taken out, the user name kept) and the password.
struct ProxyPasswordSplit {
    QString withoutPassword;
    std::optional<QString> password;
};
ProxyPasswordSplit splitProxyPassword(const QString& url);
// Puts a password back behind the user name of a URL split as above.
QString withProxyPassword(const QString& urlWithoutPassword, const QString& password);
// The URL without its user information and the "@" behind it; the text
// unchanged when it holds none.
QString withoutProxyUserInfo(const QString& url);

} // namespace korvel
