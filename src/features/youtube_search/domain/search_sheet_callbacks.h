#pragma once

#include <QString>
#include <functional>

namespace korvel {

// What the search sheet hands back, each with the URL picked: a video
// (called once the sheet has closed), a YouTube channel, a TikTok creator or
// an Instagram profile (called while the sheet stays open). An empty one
// leaves that pick without an effect.
struct SearchSheetCallbacks {
    using Pick = std::function<void(QString url)>;
    Pick onVideoSelected;
    Pick onYouTubeChannelSelected;
    Pick onTikTokAuthorSelected;
    Pick onInstagramAuthorSelected;
};

} // namespace korvel
