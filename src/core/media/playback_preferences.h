#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The preference keys the playback probe keeps: its switch and its last snapshot.
class PlaybackPreferences {
public:
    virtual ~PlaybackPreferences() = default;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    // False when the value could not be persisted.
    virtual bool setBool(const QString& key, bool value) = 0;
    virtual bool setString(const QString& key, const QString& value) = 0;
};

} // namespace korvel
