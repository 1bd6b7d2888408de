#pragma once

#include <QString>

namespace korvel {

// -1, 0 or 1 as version a orders before, equal to or after version b.
// Never fails: what cannot be read counts as 0 or as absent.
int compareAppVersions(const QString& a, const QString& b);
bool appVersionAtLeast(const QString& a, const QString& b);

} // namespace korvel
