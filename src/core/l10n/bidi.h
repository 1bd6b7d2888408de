#pragma once

#include <QString>

namespace korvel {

// Wraps a number, version or count so it keeps left-to-right order inside a
// right-to-left sentence: U+2066, the text, U+2069.
QString ltrIsolate(const QString& text);
// Wraps a formatted date, time or version so it takes the direction of its own
// first strong character: U+2068, the text, U+2069.
QString fsiIsolate(const QString& text);

} // namespace korvel
