#pragma once

#include <QString>
#include <QVariantMap>

namespace korvel {

// The application's text of a key with named arguments, as the playlist
// sheet and its picker show it.
QString playlistSheetText(const QString& key, const QVariantMap& arguments);

} // namespace korvel
