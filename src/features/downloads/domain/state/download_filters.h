#pragma once

#include "core/errors/app_exception.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/downloads/domain/state/download_filter_state.h"

#include <QList>
#include <QMap>
#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace korvel {

enum class MediaKind { video, audio, image };

// What `keep` keeps of the positions 0 to `count`, in order: it is handed a
// stretch [begin, end) and appends what it keeps of it. A long run is cut
// into stretches that the pool's threads take side by side, so `keep` must
// only read what others read at the same time.
std::vector<int> keptInChunks(size_t count,
                              const std::function<void(size_t begin, size_t end, std::vector<int>& kept)>& keep);

// By file extension, case-insensitively; none for other or missing extensions.
std::optional<MediaKind> mediaKindOf(const DownloadEntity& row);

// The folded search text and name key of each row, kept while the row's
// update time stays the same, so a keystroke folds only rows that changed.
class DownloadSearchCache {
public:
    // Title, file name, uploader, note, URL, source URL and platform, folded.
    const QString& searchText(const DownloadEntity& row);
    // The folded display title that name sorting compares.
    const QString& nameKey(const DownloadEntity& row);
    // The same, for the row at `position` of `rows`: while `rows` stays the
    // very list last asked about, by position without any lookup by id.
    const QString& searchText(const DownloadRecords& rows, qsizetype position);
    const QString& nameKey(const DownloadRecords& rows, qsizetype position);
    // Forgets rows that are gone once the cache holds many more than are listed.
    void prune(const DownloadRecords& rows);
    qsizetype size() const { return qsizetype(m_entries.size()); }

    // The positions of `rows` whose texts hold the folded `query`, as a
    // search of the same list found them: a query that holds an earlier one
    // looks only at that one's matches, and a query searched before is not
    // searched again. `matches` tells whether a position's row holds it,
    // from the pool's threads side by side, so it only reads;
    // `statusTexts` are the texts it also matches a row's status by (a new
    // language gives new ones and forgets what was found).
    template <class Matches>
    const std::vector<int>& searchMatches(const DownloadRecords& rows, const QString& query,
                                                const QStringList& statusTexts, Matches matches);

private:
    // The positions each of the last few queries matched, for one list.
    struct Searched {
        QString query;
        std::vector<int> positions; // a list holds fewer rows than an int counts
    };
    static constexpr size_t kSearchesKept = 8;
    void keepListed(const DownloadRecords& rows);
    // Folds the texts a search is about to read that are not folded yet:
    // every listed row's, or those at `among`. A first search of a long
    // list folds its rows side by side on the pool's threads; after it,
    // reading a text writes nothing, so the scan can run side by side too.
    void foldListed(const DownloadRecords& rows, const std::vector<int>* among);

    struct Entry {
        Instant revision{};
        QString search;
        QString name;
    };
    Entry& entryFor(const DownloadEntity& row);
    Entry& entryAt(const DownloadRecords& rows, qsizetype position);
    // Node based, so an entry keeps its address while others come and go.
    std::unordered_map<qint64, Entry> m_entries;
    // The entries of the last list asked about, by position; a shared copy
    // of that list tells when another list comes.
    DownloadRecords m_listed;
    std::vector<Entry*> m_byPosition;
    std::vector<Searched> m_searched; // the latest last
    QStringList m_searchedStatusTexts;
};

template <class Matches>
const std::vector<int>& DownloadSearchCache::searchMatches(const DownloadRecords& rows, const QString& query,
                                                           const QStringList& statusTexts, Matches matches) {
    keepListed(rows);
    if (statusTexts != m_searchedStatusTexts) {
        m_searched.clear();
        m_searchedStatusTexts = statusTexts;
    }
    const Searched* narrowest = nullptr;
    for (auto it = m_searched.begin(); it != m_searched.end(); ++it) {
        if (it->query == query) {
            // The latest last, so a query typed again stays.
            std::rotate(it, it + 1, m_searched.end());
            return m_searched.back().positions;
        }
        if (query.contains(it->query) && (!narrowest || it->query.size() > narrowest->query.size()))
            narrowest = &*it;
    }
    const std::vector<int>* among = narrowest ? &narrowest->positions : nullptr;
    foldListed(rows, among);
    Searched next{query, keptInChunks(among ? among->size() : size_t(rows.size()),
                                      [&](size_t begin, size_t end, std::vector<int>& kept) {
                                          for (size_t k = begin; k < end; ++k) {
                                              const int i = among ? (*among)[k] : int(k);
                                              if (matches(i))
                                                  kept.push_back(i);
                                          }
                                      })};
    if (m_searched.size() == kSearchesKept)
        m_searched.erase(m_searched.begin());
    m_searched.push_back(std::move(next));
    return m_searched.back().positions;
}

// What the filters read besides the rows themselves.
struct DownloadFilterContext {
    QSet<qint64> userPlaylistMemberIds;                         // empty while loading
    std::function<double(const DownloadEntity&)> watchFraction; // none counts as 0
    QDateTime now;                                              // local time
    TextLookup tr;                                              // for translated status labels
    DownloadSearchCache* searchCache = nullptr;                 // none: fold on every call
};

bool belongsToPlaylistTab(const DownloadEntity& row, const QSet<qint64>& userPlaylistMemberIds);
// Watched, being watched (some fraction seen) or unwatched, as the filter asks.
bool matchesWatch(const DownloadEntity& row, WatchFilter filter, const DownloadFilterContext& context);
DownloadRecords tabSubset(const DownloadRecords& rows, FilterTab tab, const QSet<qint64>& memberIds);
bool matchesDownloadSearch(const DownloadEntity& row, const QString& text, const TextLookup& tr);
void sortDownloads(DownloadRecords& rows, SortOption option, DownloadSearchCache* cache = nullptr);
DownloadRecords filterDownloads(const DownloadRecords& rows, const FilterState& filter,
                                const DownloadFilterContext& context);

// The inputs of the playlist tab's count.
struct PlaylistGroupSources {
    QList<QString> membershipPlaylistIds;
    QList<QString> userPlaylistIds;
    std::optional<QString> activeSessionGroupId; // only while the session is active
};

QMap<FilterTab, int> downloadCounts(const DownloadRecords& rows, const PlaylistGroupSources& playlists);
QList<FilterTab> availableTabs(const DownloadRecords& rows, const QMap<FilterTab, int>& counts);
// The platforms of a tab's downloads: how many downloads each has, and each
// in the order the downloads first name it (two unmatched texts both give
// `unknown`).
struct TabPlatforms {
    QMap<VideoPlatform, int> counts;
    QList<VideoPlatform> order;
    bool operator==(const TabPlatforms&) const = default;
};
TabPlatforms platformsForTab(const DownloadRecords& rows, FilterTab tab, const QSet<qint64>& memberIds);
QMap<DownloadStatus, int> statusCountsForTab(const DownloadRecords& rows, const FilterState& filter,
                                             const QSet<qint64>& memberIds);

} // namespace korvel
