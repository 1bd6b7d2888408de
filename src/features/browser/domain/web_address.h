#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace korvel {

// What the in-app browser may load and what it hands to the desktop.
namespace WebAddress {

// The text as an http or https address: trimmed, "https://" put in front
// when it names no scheme, a host required. Anything else (javascript:,
// file:, data:, blank text) is none.
std::optional<QUrl> normalize(const QString& text);
// An address a tab may navigate to: http, https or the blank new tab page.
bool isLoadable(const QUrl& url);
// What the desktop may be handed, at the person's press: a web address,
// or a mail link the page offered. Never the application's own links.
bool mayOpenOutside(const QUrl& url);
// The host as the address bar shows it: international names in punycode.
QString displayHost(const QUrl& url);

} // namespace WebAddress

} // namespace korvel
