#pragma once

#include <QString>

namespace korvel {

// The one form in which search and name ordering compare text, in memory and
// (through a registered SQL function) in the database: Unicode case folding,
// so "Привет" and "привет", "Élan" and "élan" are the same.
inline QString foldForSearch(const QString& text)
{
    return text.toCaseFolded();
}

} // namespace korvel
