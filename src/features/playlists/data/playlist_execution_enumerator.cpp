/*
 * Turns a playlist execution into item seeds with gapless positions from 0, along with a count of
 * warnings. An explicit selection is resolved from its ids alone, without any fetch. Otherwise the
 * playlist is listed, the sign-in probe is asked if some entry needs an entitled account, and the
 * entries are sorted into available and unavailable ones. Both paths trim ids, check them with the
 * same rule and keep the first of any duplicates.
 */
#include "features/playlists/data/playlist_execution_enumerator.h"

#include "core/utils/json.h"
#include "features/playlists/domain/youtube_watch_url.h"

#include <QRegularExpression>
#include <QSet>
#include <cstdlib>

namespace korvel {

namespace {

// The seeds' listing range: one read from the start of the playlist.
constexpr int kEnumerationEndIndex = 1000;
constexpr qsizetype kMaxVideoIdLength = 128;

// Treats blank text like missing text: "  Live set " gives "Live set", while "   " gives nothing.
std::optional<QString> trimmedListingText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Blank fields are left out instead of being written as null, so an entry with no usable text
// gives an empty JSON object, not an absent result.
std::optional<QString> flatMetadataJsonOf(const PlaylistVideo& entry)
{
    Json object = Json::object();
    const auto add = [&object](const char* key, const std::optional<QString>& value) {
        if (const auto kept = trimmedListingText(value))
            object[key] = toStdString(*kept);
    };
    add("title", entry.title);
    add("author", entry.channel);
    add("thumbnail", entry.thumbnail);
    return toQString(object.dump());
}

bool isGoneTag(const std::optional<QString>& tag)
{
    // An entry without a tag compares unequal to both strings and so is not gone.
    return tag == QStringLiteral("unavailable") || tag == QStringLiteral("removed");
}

PlaylistExecutionItemSeed seedFor(const QString& videoId, qint64 position)
{
    PlaylistExecutionItemSeed seed;
    seed.videoId = videoId;
    seed.canonicalUrl = youtubeWatchPageUrl(videoId);
    seed.position = position;
    return seed;
}

} // namespace

PlaylistExecutionEnumerator::PlaylistExecutionEnumerator(FetchPlaylist fetchPlaylist, SignedInProbe signedInProbe)
    : m_fetchPlaylist(std::move(fetchPlaylist))
    , m_signedInProbe(std::move(signedInProbe))
{
}

PlaylistExecutionEnumerator
PlaylistExecutionEnumerator::fromRepository(std::shared_ptr<const YouTubePlaylistRepository> repository,
                                            SignedInProbe signedInProbe)
{
    // The lambda shares ownership of the repository, so it lives as long as any copy of this
    // function.
    FetchPlaylist fetch = [repository](QString url, int startIndex, int endIndex) {
        return repository->getPlaylistInfo(std::move(url), startIndex, endIndex);
    };
    return PlaylistExecutionEnumerator(std::move(fetch), std::move(signedInProbe));
}

bool PlaylistExecutionEnumerator::isValidVideoId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const QString trimmed = id.trimmed();
    // The id is trimmed for the test alone; callers must trim it themselves before storing or
    // comparing it, as both enumerations do.
    return !trimmed.isEmpty() && trimmed.size() <= kMaxVideoIdLength && pattern.match(trimmed).hasMatch();
}

QCoro::Task<PlaylistEnumerationResult> PlaylistExecutionEnumerator::enumerate(PlaylistExecutionSession session) const
{
    if (session.selectionMode == PlaylistExecutionSelectionMode::explicitSelection)
        co_return enumerateExplicit(session);
    // Copies in the coroutine frame, so the enumerator may be destroyed while the listing or the
    // probe is still awaited.
    const FetchPlaylist fetch = m_fetchPlaylist;
    const SignedInProbe probe = m_signedInProbe;
    auto listing = fetch(session.sourceUrl, 0, kEnumerationEndIndex);
    const Result<PlaylistListing> listed = co_await std::move(listing);
    // A failed listing throws here and the awaiting caller receives it, unlike a failed probe,
    // which is absorbed below.
    const QList<PlaylistVideo> entries = listed.dataOrThrow().second;
    // The probe is skipped when no entry depends on its answer.
    bool needsProbe = false;
    for (const PlaylistVideo& entry : entries)
        needsProbe = needsProbe || entry.needsEntitledAccount();
    bool signedIn = false;
    // Without a probe the user counts as signed out, so entries needing an entitled account become
    // unavailable.
    if (needsProbe && probe) {
        std::optional<bool> answer;
        try {
            auto asking = probe(session.sourceUrl);
            answer = co_await std::move(asking);
        } catch (...) {
            // A probe that fails counts as signed out.
        }
        signedIn = answer.value_or(false);
    }
    co_return enumerateFull(session, entries, signedIn);
}

PlaylistEnumerationResult PlaylistExecutionEnumerator::enumerateExplicit(const PlaylistExecutionSession& session)
{
    PlaylistEnumerationResult result;
    QSet<QString> seen;
    for (const QString& raw : session.selectedVideoIds) {
        const QString id = raw.trimmed();
        if (!isValidVideoId(id) || seen.contains(id))
            continue;
        seen.insert(id);
        // The size before the append is the next position, so skipped ids leave no gaps.
        result.seeds << seedFor(id, result.seeds.size());
    }
    // Counts invalid and repeated ids together: "abc", " abc ", "a b" and "xyz" give seeds abc at
    // 0 and xyz at 1, and 4 - 2 = 2 warnings.
    result.warningCount = session.selectedVideoIds.size() - result.seeds.size();
    return result;
}

PlaylistEnumerationResult PlaylistExecutionEnumerator::enumerateFull(const PlaylistExecutionSession& session,
                                                                     const QList<PlaylistVideo>& entries, bool signedIn)
{
    const QSet<QString> excluded(session.excludedVideoIds.cbegin(), session.excludedVideoIds.cend());
    qint64 invalid = 0;
    QSet<QString> seen;
    QList<PlaylistVideo> available;
    QList<PlaylistVideo> unavailable;
    for (const PlaylistVideo& entry : entries) {
        const QString id = entry.id.trimmed();
        if (!isValidVideoId(id) || seen.contains(id)) {
            ++invalid;
            continue;
        }
        // Recorded before the exclusion test, so a second copy of an excluded id is counted as a
        // duplicate, while the first is passed over without adding to `invalid`.
        seen.insert(id);
        if (excluded.contains(id))
            continue;
        const std::optional<QString> tag = entry.availabilityTag();
        if (isGoneTag(tag) || (!signedIn && entry.needsEntitledAccount()))
            unavailable << entry;
        else
            available << entry;
    }
    PlaylistEnumerationResult result;
    const qint64 kept = available.size() + unavailable.size();
    // The gap to the reported total counts in either direction. With 12 reported, 8 available, 2
    // unavailable and none invalid, the count is 0 + 2 + |12 - 10| = 4. Without a reported total
    // that last part is 0.
    result.warningCount = invalid + unavailable.size()
                          + (session.reportedTotal ? std::llabs(*session.reportedTotal - kept) : 0);
    // With nothing available there are no seeds at all, not even for the unavailable entries; the
    // warning count still tells of them.
    if (available.isEmpty())
        return result;
    // Available entries come first and the unavailable ones continue the numbering, each group in
    // listing order. A listing of A, B (gone), C gives A 0, C 1, B 2, so a position is not the
    // place in the playlist.
    for (const PlaylistVideo& entry : available) {
        PlaylistExecutionItemSeed seed = seedFor(entry.id.trimmed(), result.seeds.size());
        seed.flatMetadataJson = flatMetadataJsonOf(entry);
        result.seeds << seed;
    }
    for (const PlaylistVideo& entry : unavailable) {
        PlaylistExecutionItemSeed seed = seedFor(entry.id.trimmed(), result.seeds.size());
        // Unavailable seeds carry their texts in separate fields and leave `flatMetadataJson`
        // unset.
        seed.title = trimmedListingText(entry.title);
        seed.author = trimmedListingText(entry.channel);
        seed.thumbnail = trimmedListingText(entry.thumbnail);
        seed.unavailable = true;
        result.seeds << seed;
    }
    return result;
}

} // namespace korvel
