#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

struct InstagramProfilePost {
    // The post id, else its shortcode.
    QString id;
    QString permalink;
    QString title;
    std::optional<QString> caption;
    std::optional<QString> thumbnailUrl;
    std::optional<QDateTime> uploadDate;
    std::optional<std::chrono::seconds> duration;
    bool operator==(const InstagramProfilePost&) const = default;
};

// One window of an Instagram profile's posts.
struct InstagramProfilePage {
    QString profileUrl;
    std::optional<QString> ownerId;
    std::optional<QString> username;
    QString title;
    std::optional<QString> avatarUrl;
    // In the order gallery-dl first announced them.
    QList<InstagramProfilePost> posts;
};

} // namespace korvel
