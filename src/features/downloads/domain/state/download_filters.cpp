/*
 * Filters, sorts and counts lists of download rows for a set of tabs. Filtering works on row
 * positions: each test keeps or drops a position, the kept positions are put in order, and the
 * rows are copied once at the end. The search cache holds the folded texts that searching and name
 * sorting share, by row id, along with the positions that recent queries matched in one list. A
 * cached search folds the texts it will read before it scans on several threads, because reading
 * an unfolded text would write to the cache. The counting functions reuse the tab test, or the
 * kind and group tests behind it.
 */
#include "features/downloads/domain/state/download_filters.h"

#include "core/utils/text_folding.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace korvel {

namespace {

struct KindExtension {
    QLatin1StringView text;
    MediaKind kind;
};
using namespace Qt::StringLiterals;
// Entries are lower-case ASCII with their dot, since both lookups compare them exactly. An entry
// longer than five characters also needs a larger longestKindExtension, or the search for the dot
// stops before reaching it.
constexpr std::array<KindExtension, 25> kindExtensions{{
    {".mp4"_L1, MediaKind::video},  {".mkv"_L1, MediaKind::video},  {".avi"_L1, MediaKind::video},
    {".mov"_L1, MediaKind::video},  {".wmv"_L1, MediaKind::video},  {".flv"_L1, MediaKind::video},
    {".webm"_L1, MediaKind::video}, {".m4v"_L1, MediaKind::video},  {".mp3"_L1, MediaKind::audio},
    {".wav"_L1, MediaKind::audio},  {".flac"_L1, MediaKind::audio}, {".m4a"_L1, MediaKind::audio},
    {".aac"_L1, MediaKind::audio},  {".ogg"_L1, MediaKind::audio},  {".wma"_L1, MediaKind::audio},
    {".opus"_L1, MediaKind::audio}, {".jpg"_L1, MediaKind::image},  {".jpeg"_L1, MediaKind::image},
    {".png"_L1, MediaKind::image},  {".gif"_L1, MediaKind::image},  {".webp"_L1, MediaKind::image},
    {".bmp"_L1, MediaKind::image},  {".svg"_L1, MediaKind::image},  {".heic"_L1, MediaKind::image},
    {".heif"_L1, MediaKind::image},
}};
// The longest of them, dot included.
constexpr qsizetype longestKindExtension = 5;

std::optional<MediaKind> kindOfExtension(const QString& extension) {
    for (const KindExtension& known : kindExtensions) {
        if (extension == known.text)
            return known.kind;
    }
    return std::nullopt;
}

// The same for a lower-case ASCII extension.
std::optional<MediaKind> kindOfExtension(const char* extension, qsizetype length) {
    for (const KindExtension& known : kindExtensions) {
        // Sizes are compared first, so the byte comparison stays inside both texts and ".mp" does
        // not pass for ".mp4".
        if (known.text.size() == length && std::memcmp(known.text.data(), extension, size_t(length)) == 0)
            return known.kind;
    }
    return std::nullopt;
}

// The tabs overlap: a video that belongs to a playlist is in the video tab and in the playlist
// tab. The member ids are read for the playlist tab alone, so callers asking about a media kind
// may pass an empty set.
bool inTab(const DownloadEntity& row, FilterTab tab, const QSet<qint64>& memberIds) {
    switch (tab) {
    case FilterTab::all:
        return true;
    case FilterTab::video:
        return mediaKindOf(row) == MediaKind::video;
    case FilterTab::audio:
        return mediaKindOf(row) == MediaKind::audio;
    case FilterTab::image:
        return mediaKindOf(row) == MediaKind::image;
    case FilterTab::playlist:
        return belongsToPlaylistTab(row, memberIds);
    }
    return true;
}


// A separator no search text holds, so a match never spans two fields.
constexpr QChar kFieldSeparator = QChar(0x1F);

// The fields joined in one buffer, folded where they lie: a first search
// folds every row, so each one costs one allocation.
QString foldedSearchText(const DownloadEntity& row) {
    // Stands in for a missing uploader, so every pointer in the array can be read. Two separators
    // then lie side by side in the joined text.
    static const QString none;
    // Held in a local because the array below keeps its address until the text is joined.
    const QString title = row.displayTitle();
    const std::array<const QString*, 7> fields{&title,       &row.filename, row.uploader ? &*row.uploader : &none,
                                               &row.userNote, &row.url,     &row.sourceUrl,
                                               &row.platform};
    // Seven fields need six separators between them, so the count starts at 6 and the reserve
    // covers the whole text.
    qsizetype length = qsizetype(fields.size()) - 1;
    for (const QString* field : fields)
        length += field->size();
    QString text;
    text.reserve(length);
    for (const QString* field : fields) {
        // Compares addresses, not contents: only the title's own pointer skips the separator, even
        // if another field holds the same words.
        if (field != fields.front())
            text += kFieldSeparator;
        text += *field;
    }
    return foldForSearch(std::move(text));
}

// The folded label and name of every status, for one filtering pass.
QHash<DownloadStatus, QString> foldedStatusTexts(const TextLookup& tr) {
    QHash<DownloadStatus, QString> texts;
    // Walks the enum by number, so pending must stay its first status and waitingForNetwork its
    // last, with no gaps. The arrays in this code that are indexed by status are sized by the same
    // last value.
    for (int i = int(DownloadStatus::pending); i <= int(DownloadStatus::waitingForNetwork); ++i) {
        const auto status = DownloadStatus(i);
        QString text = foldForSearch(toString(status));
        // Name and label are folded apart and joined by the separator, so a query cannot match
        // across the two. Without a translator the name alone is searched.
        if (tr)
            text += kFieldSeparator + foldForSearch(DownloadStatusX::displayLabel(status, tr));
        texts.insert(status, text);
    }
    return texts;
}

} // namespace

bool matchesWatch(const DownloadEntity& row, WatchFilter filter, const DownloadFilterContext& context) {
    if (filter == WatchFilter::all)
        return true;
    if (filter == WatchFilter::watched)
        return row.isWatched;
    // The watched mark outranks the fraction: a watched row is neither being watched nor
    // unwatched, whatever part of it was seen.
    if (row.isWatched)
        return false;
    // With no callback every remaining row counts as 0, so the watching filter keeps none of them
    // and the unwatched filter keeps them all.
    const double fraction = context.watchFraction ? context.watchFraction(row) : 0.0;
    return filter == WatchFilter::watching ? fraction > 0 : fraction == 0;
}

std::optional<MediaKind> mediaKindOf(const DownloadEntity& row) {
    // The extension with its dot, lower-cased: the text after the last dot,
    // as `fileExtension` gives it. One longer than any known names no kind,
    // since lower case never makes a text shorter, so only the name's last
    // characters are looked at; a plain ASCII one is folded here, as a whole
    // history's counts ask for every row's kind.
    const qsizetype size = row.filename.size();
    const char16_t* name = reinterpret_cast<const char16_t*>(row.filename.constData());
    // For "clip.final.MP4", 14 characters long, the scan runs from 13 down to 9 and finds the dot
    // at 10; the four characters from there fold to ".mp4". For "a.torrent" it stops at 4, before
    // reaching the dot at 1, and the row has no kind.
    const qsizetype from = std::max<qsizetype>(0, size - longestKindExtension);
    // An empty name starts at -1, below the lower bound of 0, so no character is read.
    qsizetype dot = size - 1;
    while (dot >= from && name[dot] != u'.')
        --dot;
    if (dot < from)
        return std::nullopt;
    // The dot lies at most five characters from the end, so the buffer has room for all that is
    // copied below.
    std::array<char, longestKindExtension> ascii{};
    const qsizetype length = size - dot;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = name[dot + i];
        // A character outside ASCII can have an ASCII lower case, as the Kelvin sign lowers to k,
        // so such a name takes the full Unicode path instead of being refused.
        if (c >= 0x80)
            return kindOfExtension(row.fileExtension());
        ascii[size_t(i)] = char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    return kindOfExtension(ascii.data(), length);
}

// Either reason is enough: the row came from a source group, or the user's playlists hold its id.
// While the id set is still empty, rows of source groups are found all the same.
bool belongsToPlaylistTab(const DownloadEntity& row, const QSet<qint64>& userPlaylistMemberIds) {
    return (row.playlistId && DownloadGroupIds::isDownloadSourceGroupId(*row.playlistId)) ||
           userPlaylistMemberIds.contains(row.id);
}

DownloadRecords tabSubset(const DownloadRecords& rows, FilterTab tab, const QSet<qint64>& memberIds) {
    if (tab == FilterTab::all)
        return rows;
    return rows.where([&](const DownloadEntity& row) { return inTab(row, tab, memberIds); });
}

// Finds or makes the entry by row id. A changed update time empties both texts in place, and a
// null text is what tells the callers to fold again. The entry keeps its address, so pointers held
// by position remain valid.
DownloadSearchCache::Entry& DownloadSearchCache::entryFor(const DownloadEntity& row) {
    Entry& entry = m_entries[row.id];
    if (entry.revision != row.updatedAt)
        entry = Entry{row.updatedAt, {}, {}};
    return entry;
}

// Makes `rows` the list that positions refer to. The held copy keeps the list's data alive, so a
// different list cannot turn up at the same address and pass for this one. A new list drops the
// position pointers and found matches, but the entries stay, so unchanged rows need no new
// folding.
void DownloadSearchCache::keepListed(const DownloadRecords& rows) {
    if (m_listed.isSharedWith(rows) && m_listed.size() == rows.size())
        return;
    m_listed = rows;
    m_byPosition.assign(size_t(rows.size()), nullptr);
    m_searched.clear();
}

// The position must lie inside `rows`, as it indexes the table unchecked. The lookup by id happens
// on the first request for a position; later ones follow the stored pointer.
DownloadSearchCache::Entry& DownloadSearchCache::entryAt(const DownloadRecords& rows, qsizetype position) {
    keepListed(rows);
    // A row of a list never changes while the list is shared, so the entry
    // found once stays the row's.
    Entry*& entry = m_byPosition[size_t(position)];
    if (!entry)
        entry = &entryFor(rows[position]);
    return *entry;
}

// Writes nothing once `rows` is the remembered list and this row's text is folded. The parallel
// scan in searchMatches depends on that, which is why foldListed runs before it.
const QString& DownloadSearchCache::searchText(const DownloadRecords& rows, qsizetype position) {
    Entry& entry = entryAt(rows, position);
    if (entry.search.isNull())
        entry.search = foldedSearchText(rows[position]);
    return entry.search;
}

const QString& DownloadSearchCache::nameKey(const DownloadRecords& rows, qsizetype position) {
    Entry& entry = entryAt(rows, position);
    if (entry.name.isNull())
        entry.name = foldForSearch(rows[position].displayTitle());
    return entry.name;
}

// Looks the row up by id and leaves the remembered list and its found matches alone, so it suits a
// row that stands by itself.
const QString& DownloadSearchCache::searchText(const DownloadEntity& row) {
    Entry& entry = entryFor(row);
    if (entry.search.isNull())
        entry.search = foldedSearchText(row);
    return entry.search;
}

const QString& DownloadSearchCache::nameKey(const DownloadEntity& row) {
    Entry& entry = entryFor(row);
    if (entry.name.isNull())
        entry.name = foldForSearch(row.displayTitle());
    return entry.name;
}

namespace {

// Rows below this many are handled on the calling thread: handing them to
// the pool costs more than it saves.
constexpr size_t kChunkRows = 8192;

// Each stretch carries its own result, so threads working side by side do not append to a shared
// vector.
struct Chunk {
    size_t begin = 0;
    size_t end = 0;
    std::vector<int> kept;
};

// 20000 rows give [0, 8192), [8192, 16384) and [16384, 20000). A count of 0 gives no stretch at
// all.
std::vector<Chunk> chunksOf(size_t count) {
    std::vector<Chunk> chunks;
    for (size_t begin = 0; begin < count; begin += kChunkRows)
        chunks.push_back(Chunk{begin, std::min(count, begin + kChunkRows), {}});
    return chunks;
}

} // namespace

std::vector<int> keptInChunks(size_t count,
                              const std::function<void(size_t begin, size_t end, std::vector<int>& kept)>& keep) {
    std::vector<Chunk> chunks = chunksOf(count);
    // Up to 8192 positions stay on the calling thread. `keep` is called once even for a count of
    // 0, with an empty stretch.
    if (chunks.size() < 2) {
        std::vector<int> kept;
        keep(0, count, kept);
        return kept;
    }
    // Blocks until every stretch is done, so capturing `keep` by reference is sound and the
    // results below are complete.
    QtConcurrent::blockingMap(chunks, [&keep](Chunk& chunk) { keep(chunk.begin, chunk.end, chunk.kept); });
    size_t total = 0;
    for (const Chunk& chunk : chunks)
        total += chunk.kept.size();
    std::vector<int> kept;
    kept.reserve(total);
    // Stretches are joined in list order, not in the order the threads finished, so the positions
    // keep the order a single pass would give.
    for (const Chunk& chunk : chunks)
        kept.insert(kept.end(), chunk.kept.cbegin(), chunk.kept.cend());
    return kept;
}

// Works in three steps: collect the positions still unfolded, fold them into a separate vector,
// then move the texts into their entries. The first and last steps touch the cache and run on the
// calling thread; the middle one reads rows and may use the pool.
void DownloadSearchCache::foldListed(const DownloadRecords& rows, const std::vector<int>* among) {
    // The entries are found or made here, and take their texts here once
    // the stretches have folded them: the stretches write only their own
    // slots, even where a download is listed twice.
    // A first search makes an entry for every row: room for them at once
    // rather than a rehash at each doubling.
    if (!among)
        m_entries.reserve(size_t(rows.size()));
    std::vector<int> unfolded;
    const auto look = [&](int i) {
        // Asking for the entry also fills its slot in m_byPosition, which the last loop reads
        // without a check.
        if (entryAt(rows, i).search.isNull())
            unfolded.push_back(i);
    };
    if (among) {
        for (const int i : *among)
            look(i);
    } else {
        for (int i = 0; i < int(rows.size()); ++i)
            look(i);
    }
    // Sized before the threads start, so it does not reallocate while they write to their slots.
    std::vector<QString> folded(unfolded.size());
    // Used here just for its splitting: nothing is appended to the kept positions and the result
    // is dropped.
    keptInChunks(unfolded.size(), [&](size_t begin, size_t end, std::vector<int>&) {
        for (size_t k = begin; k < end; ++k)
            folded[k] = foldedSearchText(rows[unfolded[k]]);
    });
    for (size_t k = 0; k < unfolded.size(); ++k)
        m_byPosition[size_t(unfolded[k])]->search = std::move(folded[k]);
}

// Lets the cache grow to twice the listed rows plus 64 before it scans for leftovers: with 100
// rows listed, 264 entries stay and the 265th sets it off. Texts and match lists handed out by
// reference may be gone afterwards.
void DownloadSearchCache::prune(const DownloadRecords& rows) {
    if (qsizetype(m_entries.size()) <= 2 * rows.size() + 64)
        return;
    QSet<qint64> listed;
    for (const DownloadEntity& row : rows)
        listed.insert(row.id);
    std::erase_if(m_entries, [&listed](const auto& entry) { return !listed.contains(entry.first); });
    // The position table may point at entries just erased, so it goes together with the list it
    // belongs to and the matches found in that list. The next request by position rebuilds them.
    m_listed = {};
    m_byPosition.clear();
    m_searched.clear();
}

// Tests one row without a cache and builds the status texts on each call that gets that far. A
// query that is blank after trimming matches every row.
bool matchesDownloadSearch(const DownloadEntity& row, const QString& text, const TextLookup& tr) {
    const QString query = foldForSearch(text.trimmed());
    return query.isEmpty() || foldedSearchText(row).contains(query) ||
           foldedStatusTexts(tr).value(row.status).contains(query);
}

namespace {

// Sorts positions into `rows` rather than the rows themselves, so the
// records are handed over once, after the order is known.
void sortPositions(const DownloadRecords& rows, std::vector<qsizetype>& order, SortOption option,
                   DownloadSearchCache* cache) {
    using R = const DownloadEntity&;
    // Rows that compare equal keep their incoming order on both paths: the sorted check accepts
    // equal neighbours, and the stable sort does not swap them.
    const auto by = [&rows, &order](auto less) {
        const auto byRow = [&](qsizetype a, qsizetype b) { return less(rows[a], rows[b]); };
        // Mostly the list already comes in the order asked for.
        if (!std::is_sorted(order.begin(), order.end(), byRow))
            std::stable_sort(order.begin(), order.end(), byRow);
    };
    // Name orders fold each title once, not once per comparison.
    const auto byName = [&rows, &order, cache](bool ascending) {
        // Without a caller's cache a temporary one supplies the keys. The pairs below hold their
        // own strings, so they do not depend on the cache's entries.
        DownloadSearchCache local;
        DownloadSearchCache& keys = cache ? *cache : local;
        std::vector<std::pair<QString, qsizetype>> decorated;
        decorated.reserve(order.size());
        for (const qsizetype i : order)
            decorated.emplace_back(keys.nameKey(rows, i), i);
        // Descending order swaps the operands rather than negating the result, so equal titles
        // still count as ties. Keys compare character by character: "item 10" comes before "item
        // 2" in ascending order.
        std::stable_sort(decorated.begin(), decorated.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        for (size_t i = 0; i < decorated.size(); ++i)
            order[i] = decorated[i].second;
    };
    switch (option) {
    case SortOption::dateNewest:
        // Queued rows come first, lowest queue position on top, and the rest follow newest first.
        // Rows queued at 2 and 1 and one not queued come out as 1, 2, unqueued. Equal queue
        // positions fall back to the creation time.
        return by([](R a, R b) {
            if (a.queuePosition.has_value() != b.queuePosition.has_value())
                return a.queuePosition.has_value();
            if (a.queuePosition && *a.queuePosition != *b.queuePosition)
                return *a.queuePosition < *b.queuePosition;
            return a.createdAt > b.createdAt;
        });
    case SortOption::dateOldest:
        return by([](R a, R b) { return a.createdAt < b.createdAt; });
    case SortOption::nameAZ:
        return byName(true);
    case SortOption::nameZA:
        return byName(false);
    case SortOption::sizeLargest:
        return by([](R a, R b) { return a.totalBytes > b.totalBytes; });
    case SortOption::sizeSmallest:
        return by([](R a, R b) { return a.totalBytes < b.totalBytes; });
    case SortOption::status:
        // Follows the order in which the statuses are declared, so reordering the enum changes
        // this sort.
        return by([](R a, R b) { return int(a.status) < int(b.status); });
    // A missing duration counts as 0, so those rows sink to the end here and rise to the front in
    // the shortest-first order.
    case SortOption::durationLongest:
        return by([](R a, R b) { return a.duration.value_or(0) > b.duration.value_or(0); });
    case SortOption::durationShortest:
        return by([](R a, R b) { return a.duration.value_or(0) < b.duration.value_or(0); });
    case SortOption::viewsHighest:
        return by([](R a, R b) { return a.viewCount.value_or(0) > b.viewCount.value_or(0); });
    // Compares the names unfolded, so capitals sort before small letters: "Zed" comes before
    // "adam". Rows without an uploader count as empty and come first.
    case SortOption::uploaderAZ:
        return by([](R a, R b) { return a.uploader.value_or(QString()) < b.uploader.value_or(QString()); });
    }
}

DownloadRecords pick(const DownloadRecords& rows, const std::vector<qsizetype>& order) {
    DownloadRecords picked;
    picked.reserve(qsizetype(order.size()));
    for (const qsizetype i : order)
        picked.append(rows.record(i));
    return picked;
}

} // namespace

// Replaces `rows` with a newly built list even if the order did not change, so a cache treats the
// result as another list the next time it is asked by position.
void sortDownloads(DownloadRecords& rows, SortOption option, DownloadSearchCache* cache) {
    std::vector<qsizetype> order(size_t(rows.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    sortPositions(rows, order, option, cache);
    rows = pick(rows, order);
}

DownloadRecords filterDownloads(const DownloadRecords& rows, const FilterState& filter,
                                const DownloadFilterContext& context) {
    const QString platformName = filter.selectedPlatform ? name(*filter.selectedPlatform) : QString();
    const QString query = foldForSearch(filter.searchQuery.trimmed());
    // Whether each status's own texts match, decided once per pass.
    std::array<bool, int(DownloadStatus::waitingForNetwork) + 1> statusMatches{};
    QStringList statusTextList;
    if (!query.isEmpty()) {
        const QHash<DownloadStatus, QString> statusTexts = foldedStatusTexts(context.tr);
        // Only statuses whose texts hold the query turn true; the rest keep the false they start
        // with.
        for (auto it = statusTexts.cbegin(); it != statusTexts.cend(); ++it)
            statusMatches[size_t(it.key())] = it.value().contains(query);
        // Listed in enum order because a QHash promises no order of its own. The cache compares
        // this list with the last one to notice a change of language, and a mere reshuffle would
        // throw its found matches away.
        for (size_t i = 0; i < statusMatches.size(); ++i)
            statusTextList << statusTexts.value(DownloadStatus(i));
    }
    // A query found in a status's own texts keeps every row in that status without reading its
    // fields. With a cache this runs on pool threads, so it must go on reading shared data without
    // changing it.
    const auto matchesSearch = [&](qsizetype i) {
        if (statusMatches[size_t(rows[i].status)])
            return true;
        return context.searchCache ? context.searchCache->searchText(rows, i).contains(query)
                                   : foldedSearchText(rows[i]).contains(query);
    };
    // All the filters must agree. An unset platform, an empty status set, or the value meaning all
    // or all time places no limit.
    const auto passes = [&](qsizetype i) {
        const DownloadEntity& row = rows[i];
        if (!inTab(row, filter.selectedTab, context.userPlaylistMemberIds))
            return false;
        if (filter.selectedPlatform && row.platform != platformName)
            return false;
        if (!filter.statusFilters.isEmpty() && !filter.statusFilters.contains(row.status))
            return false;
        if (!matchesWatch(row, filter.watchFilter, context))
            return false;
        return filter.dateRange == DownloadDateRange::allTime ||
               containsTimestamp(filter.dateRange, row.createdAt, context.now);
    };
    // A filter that asks for nothing keeps every row without looking at one.
    const bool keepsEveryRow = filter.selectedTab == FilterTab::all && !filter.selectedPlatform &&
                               filter.statusFilters.isEmpty() && filter.watchFilter == WatchFilter::all &&
                               filter.dateRange == DownloadDateRange::allTime;
    std::vector<qsizetype> kept;
    if (query.isEmpty() && keepsEveryRow) {
        kept.resize(size_t(rows.size()));
        std::iota(kept.begin(), kept.end(), qsizetype(0));
    } else if (query.isEmpty()) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (passes(i))
                kept.push_back(i);
        }
    } else if (context.searchCache) {
        // A search key narrows or widens what the keys before it found.
        for (const qsizetype i : context.searchCache->searchMatches(rows, query, statusTextList, matchesSearch)) {
            // The other filters come after the search, so the cached matches depend on the list,
            // the query and the status texts alone. Switching tabs with the same query reuses
            // them.
            if (passes(i))
                kept.push_back(i);
        }
    } else {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (matchesSearch(i) && passes(i))
                kept.push_back(i);
        }
    }
    // Sorting takes its name keys from the cache, so pruning waits until this is done.
    sortPositions(rows, kept, filter.sortOption, context.searchCache);
    if (context.searchCache)
        context.searchCache->prune(rows);
    // Every row kept in its place: the list itself, shared, not copied.
    if (kept.size() == size_t(rows.size()) && std::is_sorted(kept.cbegin(), kept.cend()))
        return rows;
    return pick(rows, kept);
}

// The kind tabs count rows, while the playlist tab counts distinct groups. Rows of no known kind
// add to the total alone, so the three kinds can sum to less than it.
QMap<FilterTab, int> downloadCounts(const DownloadRecords& rows,
                                    const PlaylistGroupSources& playlists) {
    using namespace DownloadGroupIds;
    QMap<FilterTab, int> counts{{FilterTab::all, int(rows.size())},
                                {FilterTab::video, 0},
                                {FilterTab::audio, 0},
                                {FilterTab::image, 0}};
    // The prefixes keep ids from different origins apart in one set. Source ids are made canonical
    // first, so ids with the same canonical form count once.
    const auto groupKey = [](const QString& id) {
        return isBatchDownloadGroupId(id) ? QStringLiteral("batch:") + id
                                          : QStringLiteral("source:") + canonicalYouTubeSourcePlaylistId(id);
    };
    QSet<QString> groups;
    int videos = 0, audios = 0, images = 0;
    for (const DownloadEntity& row : rows) {
        if (const auto kind = mediaKindOf(row))
            ++(*kind == MediaKind::video ? videos : *kind == MediaKind::audio ? audios : images);
        if (row.playlistId && isDownloadSourceGroupId(*row.playlistId))
            groups.insert(groupKey(*row.playlistId));
    }
    counts[FilterTab::video] = videos;
    counts[FilterTab::audio] = audios;
    counts[FilterTab::image] = images;
    // An id present in both playlist lists gets the same key and counts once. Two rows of one
    // source group plus one such playlist make a count of 2.
    for (const QString& id : playlists.membershipPlaylistIds)
        groups.insert(QStringLiteral("user:") + id);
    for (const QString& id : playlists.userPlaylistIds)
        groups.insert(QStringLiteral("user:") + id);
    // Counts the running session's group even before a row of it is listed; once rows arrive they
    // give the same key and add nothing.
    if (playlists.activeSessionGroupId)
        groups.insert(groupKey(*playlists.activeSessionGroupId));
    counts.insert(FilterTab::playlist, int(groups.size()));
    return counts;
}

QList<FilterTab> availableTabs(const DownloadRecords& rows, const QMap<FilterTab, int>& counts) {
    QList<FilterTab> tabs{FilterTab::all};
    // With no rows there is just the all tab, even if the counts report playlists.
    if (rows.isEmpty())
        return tabs;
    const auto kinds = std::array{FilterTab::video, FilterTab::audio, FilterTab::image};
    for (const FilterTab tab : kinds) {
        // Stops at the first row of the kind. The empty id set is enough, as the media tabs do not
        // read it.
        if (std::any_of(rows.cbegin(), rows.cend(),
                        [&](const DownloadEntity& row) { return inTab(row, tab, {}); }))
            tabs.append(tab);
    }
    if (counts.value(FilterTab::playlist) > 0)
        tabs.append(FilterTab::playlist);
    return tabs;
}

// Platforms a, a, b, a form runs of 2, 1 and 1, giving counts of 3 for a and 1 for b, and the
// order a, b. Rows skipped as being outside the tab or without a platform do not end a run.
TabPlatforms platformsForTab(const DownloadRecords& rows, FilterTab tab, const QSet<qint64>& memberIds) {
    TabPlatforms platforms;
    QSet<QString> seen;
    // A long history names few platforms, mostly in runs: a row of the
    // run's platform only adds to its count.
    const QString* runName = nullptr;
    VideoPlatform runPlatform{};
    int run = 0;
    const auto endRun = [&] {
        if (run > 0)
            platforms.counts[runPlatform] += run;
        run = 0;
    };
    for (const DownloadEntity& row : rows) {
        if (row.platform.isEmpty() || !inTab(row, tab, memberIds))
            continue;
        if (runName && *runName == row.platform) {
            ++run;
            continue;
        }
        endRun();
        // Points into `rows`, which stays unchanged throughout the loop, so no text is copied for
        // each run.
        runName = &row.platform;
        runPlatform = VideoPlatformX::fromDbString(row.platform);
        run = 1;
        // Goes by the stored text, not the parsed platform: texts that parse to the same platform
        // share one count but each add an item to the order.
        if (!seen.contains(row.platform)) {
            seen.insert(row.platform);
            platforms.order.append(runPlatform);
        }
    }
    // The last run has no following platform to close it, so without this call its rows would go
    // uncounted.
    endRun();
    return platforms;
}

// Applies the tab and the platform of the filter and leaves out its status, watch, date and search
// parts, so choosing a status does not change the numbers shown for the others.
QMap<DownloadStatus, int> statusCountsForTab(const DownloadRecords& rows, const FilterState& filter,
                                             const QSet<qint64>& memberIds) {
    std::array<int, size_t(DownloadStatus::waitingForNetwork) + 1> byStatus{};
    // The platform of the last row looked at and whether it was the one asked for.
    const QString* lastName = nullptr;
    bool lastKept = true;
    for (const DownloadEntity& row : rows) {
        if (!inTab(row, filter.selectedTab, memberIds))
            continue;
        if (filter.selectedPlatform) {
            // Parses a platform text again only when it differs from the last one looked at, so a
            // run of rows from one platform costs a single parse.
            if (!lastName || *lastName != row.platform) {
                lastName = &row.platform;
                lastKept = VideoPlatformX::fromDbString(row.platform) == *filter.selectedPlatform;
            }
            if (!lastKept)
                continue;
        }
        ++byStatus[size_t(row.status)];
    }
    QMap<DownloadStatus, int> counts;
    for (size_t i = 0; i < byStatus.size(); ++i) {
        // Statuses with no rows are left out of the map, so a reader must take a missing key as 0.
        if (byStatus[i] > 0)
            counts.insert(DownloadStatus(i), byStatus[i]);
    }
    return counts;
}

} // namespace korvel
