#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

// What a player restores when the same media opens again.
struct PlayerPrefs {
    double speed = 1.0;
    // 0 to 1.
    double volume = 1.0;
    std::optional<QString> subtitleTrackId;
    std::optional<QString> audioTrackId;
    double subtitleFontSize = 32;
    qint64 subtitleDelayMs = 0;
    bool operator==(const PlayerPrefs&) const = default;
};

// The source URL without its tracking parameters, so that two links to the
// same page share their preferences; the text unchanged when nothing was
// dropped or it cannot be read as a URL.
QString canonicalSourceUrl(const QString& url);
// "player_prefs_" and the SHA-1 of the canonical URL.
QString playerPrefsKey(const QString& sourceUrl);

// Per-media player preferences in the preference store.
class PlayerPrefsService final {
public:
    explicit PlayerPrefsService(std::shared_ptr<PreferenceStore> preferences);

    // None without an entry; an entry that does not read is removed.
    QCoro::Task<std::optional<PlayerPrefs>> getPrefs(QString sourceUrl);
    // A failed write is logged, never thrown: the media plays with defaults next time.
    QCoro::Task<> savePrefs(QString sourceUrl, PlayerPrefs prefs);

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
