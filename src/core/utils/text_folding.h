#pragma once

#include <QString>
#include <utility>

namespace korvel {

// The one form in which search and name ordering compare text, in memory and
// (through a registered SQL function) in the database: Unicode case folding,
// so "Привет" and "привет", "Élan" and "élan" are the same.
inline QString foldForSearch(const QString& text)
{
    return text.toCaseFolded();
}

// The same, folding a text nobody else holds where it lies.
inline QString foldForSearch(QString&& text)
{
    return std::move(text).toCaseFolded();
}

} // namespace korvel
