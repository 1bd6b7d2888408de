#pragma once

#include "core/platform/clock.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One cookie of the web view's store, as the extractors receive it.
struct NativeCookie {
    QString name;
    QString value;
    // A leading "." makes it valid for subdomains.
    QString domain;
    QString path = QStringLiteral("/");
    // None for a session cookie.
    std::optional<Instant> expires;
    bool isSecure = false;
    bool httpOnly = false;

    // The seven tab-separated fields of a Netscape cookie-file line, without
    // its line feed. HttpOnly cookies get no prefix.
    QString toNetscapeLine() const;
    // False when a field could not stand in a cookie file as written: an
    // empty name or value, a tab, line break or other control character in
    // any field, a domain that is no host name, or a path without its "/".
    bool fitsNetscapeFile() const;
    // Names the cookie; the value is never shown.
    QString describe() const;

    // A store's expiry: none, or a value <= 0, is a session cookie; a value
    // below 10^12 counts as seconds, any other as milliseconds.
    static std::optional<Instant> expiryFromStore(std::optional<double> value);

    bool operator==(const NativeCookie&) const = default;
};

// The text of a Netscape cookie file: the three header lines, an empty line,
// then one line per cookie that fits the format, in the given order.
QString cookiesToNetscapeFormat(const QList<NativeCookie>& cookies);

} // namespace korvel
