#pragma once

#include <QString>

namespace korvel {

// What the search sheet's user picked.
struct SearchSheetChoice {
    enum class Kind { video, youTubeChannel, tiktokAuthor, instagramAuthor };
    Kind kind = Kind::video;
    QString url;
};

} // namespace korvel
