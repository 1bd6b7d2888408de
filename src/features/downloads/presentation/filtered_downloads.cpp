#include "features/downloads/presentation/filtered_downloads.h"

#include "features/downloads/presentation/download_list_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"

#include <algorithm>

namespace korvel {

FilteredDownloads::FilteredDownloads(std::shared_ptr<DownloadsNotifier> downloads,
                                     std::shared_ptr<FilterNotifier> filter,
                                     std::shared_ptr<DownloadProgressRegistry> progress,
                                     FilteredDownloadsSources sources,
                                     std::shared_ptr<DownloadMatchRunner> matches, QObject* parent)
    : QObject(parent)
    , m_downloads(std::move(downloads))
    , m_filter(std::move(filter))
    , m_sources(std::move(sources))
    , m_model(std::make_unique<DownloadListModel>(std::move(progress)))
    , m_matches(std::move(matches)) {
    connect(m_downloads.get(), &StateNotifierBase::stateChanged, this,
            &FilteredDownloads::onDownloadsChanged);
    connect(m_filter.get(), &StateNotifierBase::stateChanged, this, &FilteredDownloads::onFilterChanged);
    // The list is complete once made.
    takeList();
    const DownloadMatch first = currentMatch();
    show(first(), first.rows);
}

FilteredDownloads::~FilteredDownloads() { m_running.waitForFinished(); }

void FilteredDownloads::onDownloadsChanged() {
    // Other fields of the downloads state (errors, boosts, parked ids) leave
    // the list as it is.
    if (!m_downloads->state().downloads.isSharedWith(m_rows))
        refresh();
}

void FilteredDownloads::onFilterChanged() {
    // The counts follow the rows, the tab and the platform; a search, a sort
    // or another filter leaves them as they are.
    const FilterState& filter = m_filter->state();
    if (filter.selectedTab != m_countedTab || filter.selectedPlatform != m_countedPlatform) {
        refresh();
        return;
    }
    if (!supersedeRunningMatch())
        startMatch();
}

bool FilteredDownloads::supersedeRunningMatch() {
    ++m_generation;
    m_matchAgain = m_running.isValid() && !m_running.isFinished();
    return m_matchAgain;
}

DownloadMatch FilteredDownloads::currentMatch() {
    DownloadMatch match{m_rows, m_filter->state(), {}, {}};
    DownloadFilterContext& context = match.context;
    context.userPlaylistMemberIds = m_members;
    context.watchFraction = m_sources.watchFraction;
    context.now = toLocalDateTime(m_sources.clock->now());
    context.searchCache = &m_searchCache;
    // The status labels the match reads, looked up here: the translations
    // belong to the main thread.
    if (m_sources.tr) {
        QHash<QString, QString> labels;
        for (int i = int(DownloadStatus::pending); i <= int(DownloadStatus::waitingForNetwork); ++i) {
            const QString key = DownloadStatusX::displayLabelKey(DownloadStatus(i));
            labels.insert(key, m_sources.tr(key));
        }
        context.tr = [labels](const QString& key) { return labels.value(key, key); };
    }
    if (m_countPending)
        match.countedGroups = m_sources.playlistGroups ? m_sources.playlistGroups() : PlaylistGroupSources{};
    return match;
}

void FilteredDownloads::startMatch() {
    m_matchAgain = false;
    DownloadMatch match = currentMatch();
    const DownloadRecords from = match.rows;
    // How far rows were watched is the main thread's to read.
    if (match.filter.watchFilter != WatchFilter::all) {
        show(match(), from);
        return;
    }
    const quint64 generation = m_generation;
    m_running = m_matches->run(std::move(match));
    if (m_running.isFinished()) {
        show(m_running.result(), from);
        return;
    }
    m_running.then(this, [this, generation, from](const DownloadMatchResult& result) {
        if (generation == m_generation)
            show(result, from);
        else if (m_matchAgain && m_running.isFinished())
            startMatch();
    });
}

void FilteredDownloads::show(const DownloadMatchResult& result, const DownloadRecords& from) {
    // Rows and counts change together, before either is announced, so that
    // no reader of one sees the other of an older list.
    bool counted = false;
    if (result.counts) {
        m_countPending = false;
        m_countedRows = from;
        // A row that finishes leaves the tabs' counts as they were but moves
        // between two status counts, which the filter chips show.
        counted = *result.counts != m_counts;
        if (counted)
            m_counts = *result.counts;
    }
    m_shownFrom = from;
    m_model->setRows(result.rows);
    Q_EMIT rowsFiltered();
    if (counted)
        Q_EMIT countsChanged();
}

void FilteredDownloads::takeList() {
    m_rows = m_downloads->state().downloads;
    m_members = m_sources.userPlaylistMemberIds ? m_sources.userPlaylistMemberIds() : QSet<qint64>{};
    m_countedTab = m_filter->state().selectedTab;
    m_countedPlatform = m_filter->state().selectedPlatform;
    m_countPending = true;
}

void FilteredDownloads::refresh() {
    takeList();
    if (!supersedeRunningMatch())
        startMatch();
}

QVariantMap FilteredDownloads::tabCounts() const {
    QVariantMap map;
    for (auto it = m_counts.tabs.cbegin(); it != m_counts.tabs.cend(); ++it)
        map.insert(toString(it.key()), it.value());
    return map;
}

QList<int> FilteredDownloads::availableTabs() const {
    QList<int> tabs;
    for (const FilterTab tab : korvel::availableTabs(m_countedRows, m_counts.tabs))
        tabs << int(tab);
    return tabs;
}

QMap<VideoPlatform, int> FilteredDownloads::platformCounts() const { return m_counts.platforms.counts; }

QMap<DownloadStatus, int> FilteredDownloads::statusCounts() const { return m_counts.statuses; }

QList<VideoPlatform> FilteredDownloads::platformsByCount() const {
    QList<std::pair<QString, VideoPlatform>> named;
    for (auto it = m_counts.platforms.counts.cbegin(); it != m_counts.platforms.counts.cend(); ++it)
        named.append({m_sources.tr ? VideoPlatformX::displayName(it.key(), m_sources.tr) : name(it.key()), it.key()});
    std::sort(named.begin(), named.end(), [this](const auto& a, const auto& b) {
        const int countA = m_counts.platforms.counts.value(a.second);
        const int countB = m_counts.platforms.counts.value(b.second);
        return countA != countB ? countA > countB : a.first < b.first;
    });
    QList<VideoPlatform> platforms;
    for (const auto& entry : named)
        platforms << entry.second;
    return platforms;
}

} // namespace korvel
