#pragma once

#include <QString>

namespace korvel {

// The preference the person's "keep yt-dlp up to date" choice is stored
// under; the settings catalog declares that setting with this key, and the
// tool services read it without knowing the catalog.
inline const QString ytdlpAutoUpdatePreferenceKey = QStringLiteral("settings_auto_update_ytdlp");

} // namespace korvel
