/*
 * Puts a Unicode isolate's opening mark and U+2069 around a text.
 */
#include "core/l10n/bidi.h"

namespace korvel {

QString ltrIsolate(const QString& text) {
    return QChar(0x2066) + text + QChar(0x2069);
}

QString fsiIsolate(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace korvel
