#pragma once

#include <QtGlobal>
#include <QString>
#include <optional>

namespace korvel {

// Display name, brand colour and icon of a site key (compared lower-cased).
namespace PlatformStyleHelper {
// The key as given for a site without a style.
QString getNameForPlatform(const QString& key);
// ARGB.
quint32 getColorForPlatform(const QString& key);
std::optional<QString> getSvgPathForPlatform(const QString& key);
bool hasSvgIcon(const QString& key);
// The name of the fallback icon ("play_circle_filled", "public").
QString getIconForPlatform(const QString& key);
} // namespace PlatformStyleHelper

} // namespace korvel
