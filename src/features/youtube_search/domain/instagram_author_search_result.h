#pragma once

#include <QString>

namespace korvel {

// One Instagram profile named by what the user typed.
struct InstagramAuthorSearchResult {
    QString id;          // the user name in lower case
    QString username;    // as typed
    QString displayName; // "@" + username
    QString profileUrl;
    bool operator==(const InstagramAuthorSearchResult&) const = default;
};

} // namespace korvel
