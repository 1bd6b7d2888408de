#pragma once

#include <QString>

namespace korvel {

// The part of a host name that one owner registered ("example.co.uk" for
// "a.b.example.co.uk"), by the public suffix list that Qt carries; an IP
// address or a public suffix stands for itself. Lower-cased.
QString registrableDomain(const QString& host);

// Whether a page on `originHost` may hand over cookies of `host`: both
// belong to the same registered site.
bool sameSite(const QString& originHost, const QString& host);

} // namespace korvel
