#pragma once

#include "core/errors/result.h"
#include "features/playlists/data/youtube_playlist_repository.h"
#include "features/playlists/domain/playlist_execution_item.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

struct PlaylistEnumerationResult {
    QList<PlaylistExecutionItemSeed> seeds;
    // Entries left out or missing against the reported total.
    qint64 warningCount = 0;
    bool operator==(const PlaylistEnumerationResult&) const = default;
};

// Turns an accepted execution's source into its ordered item seeds: the
// picked ids, or the whole listing of the playlist.
class PlaylistExecutionEnumerator final {
public:
    using FetchPlaylist = std::function<QCoro::Task<Result<PlaylistListing>>(QString url, int startIndex, int endIndex)>;
    // Whether the user's session on the source's site is signed in.
    using SignedInProbe = std::function<QCoro::Task<bool>(QString url)>;

    explicit PlaylistExecutionEnumerator(FetchPlaylist fetchPlaylist, SignedInProbe signedInProbe = {});
    static PlaylistExecutionEnumerator fromRepository(std::shared_ptr<const YouTubePlaylistRepository> repository,
                                                      SignedInProbe signedInProbe = {});

    // Fails with the listing's error when the playlist cannot be listed.
    QCoro::Task<PlaylistEnumerationResult> enumerate(PlaylistExecutionSession session) const;

    static PlaylistEnumerationResult enumerateExplicit(const PlaylistExecutionSession& session);
    static PlaylistEnumerationResult enumerateFull(const PlaylistExecutionSession& session,
                                                   const QList<PlaylistVideo>& entries, bool signedIn);
    // 1 to 128 letters, digits, "_" or "-" once trimmed.
    static bool isValidVideoId(const QString& id);

private:
    FetchPlaylist m_fetchPlaylist;
    SignedInProbe m_signedInProbe;
};

} // namespace korvel
