/*
 * A plain value: two compare equal only when every field does, so an absent optional field differs
 * from a present but empty one.
 */
#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The head of a playlist listing.
struct PlaylistInfo {
    QString id;
    QString title;
    std::optional<QString> uploader;
    std::optional<QString> uploaderId;
    std::optional<QString> thumbnail;
    std::optional<QString> description;
    std::optional<qint64> videoCount;
    QString webpageUrl;

    bool operator==(const PlaylistInfo&) const = default;
};

} // namespace korvel
