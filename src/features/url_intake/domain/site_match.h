#pragma once

#include <QString>

namespace korvel {

// Whether a host names a site by a fragment of its name. A fragment with a
// dot ("x.com", "youtu.be", "fb.") is a domain and matches only at label
// boundaries, so "dropbox.com" is not "x.com"; a plain word ("youtube")
// matches anywhere in the host.
bool hostNamesSite(const QString& lowerCaseHost, QLatin1StringView fragment);

} // namespace korvel
