#pragma once

#include "core/providers/current_value.h"
#include "features/youtube_search/domain/search_sheet_callbacks.h"
#include "features/following/presentation/following_watch.h"
#include "features/youtube_search/presentation/follow_runner.h"
#include "features/youtube_search/presentation/search_result_download_actions.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

namespace korvel {

class AutocompleteNotifier;
class Clock;
class DownloadProgressRegistry;
class DownloadsNotifier;
class ExtractionNotifier;
class RecentSearchesNotifier;
class TikTokAuthorSearchNotifierFactory;
class YouTubeSearchNotifierFactory;

// What a search sheet is made from, as the application holds it when the
// sheet opens: its searches, the recent searches, the clock, and the
// downloads and extraction its rows follow.
struct YouTubeSearchSheetSources {
    CurrentValue<YouTubeSearchNotifierFactory> youtube;
    CurrentValue<TikTokAuthorSearchNotifierFactory> tiktok;
    CurrentValue<AutocompleteNotifier> autocomplete;
    CurrentValue<RecentSearchesNotifier> recent;
    CurrentValue<Clock> clock;
    CurrentValue<DownloadsNotifier> downloads;
    CurrentValue<DownloadProgressRegistry> progress;
    CurrentValue<ExtractionNotifier> extraction;
};

// What a sheet in following mode follows with: the follows and their
// sign-in, and the followed sources, to tell what is followed already.
struct SearchSheetFollowing {
    FollowRunner::Ports follow;
    std::shared_ptr<FollowingWatch<QList<SubscribedChannel>>> followed;
};

// The search sheet over the window of `view`, opened on `text`, with
// searches of its own; completes once it has closed. `actions` serve the
// controls of the rows that show a download. With `following` it is channel
// discovery: channels only, and each row follows instead of being picked.
QCoro::Task<> showYouTubeSearchSheet(const YouTubeSearchSheetSources& sources, QPointer<QObject> view, QString text,
                                     SearchSheetCallbacks callbacks, SearchResultDownloadActions actions = {},
                                     std::optional<SearchSheetFollowing> following = std::nullopt);

} // namespace korvel
