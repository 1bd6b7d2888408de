#pragma once

#include "core/config/brand_config.h"
#include "core/network/state_cell.h"
#include "features/home/domain/batch_selection.h"
#include "features/home/domain/download_manager_tabs.h"
#include "features/home/presentation/home_batch_counts.h"
#include "features/home/presentation/home_filter_values.h"
#include "features/home/presentation/home_manager_values.h"
#include "features/home/presentation/home_search_field.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QList>
#include <optional>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class BatchSelectionNotifier;
class Clock;
class DownloadHistoryController;
class DownloadHistoryModel;
class DownloadsNotifier;
class FilterNotifier;
class FilteredDownloads;

// The download manager of the home screen as its view reads it: tabs with
// counts, search, sort and filters (all through the one filter notifier),
// the list of the current view, the selection with the batch bar's id lists,
// and the paged history's loading states where the brand uses it.
class HomeManagerModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the home screen")
    Q_PROPERTY(QList<korvel::HomeManagerTab> tabs READ tabs NOTIFY changed)
    Q_PROPERTY(bool playlistView READ playlistView NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* listModel READ listModel NOTIFY listModelChanged)
    Q_PROPERTY(bool pagedHistory READ pagedHistory NOTIFY listModelChanged)
    // The in-memory filtered downloads, whatever the brand: the downloads history screen lists these.
    Q_PROPERTY(QAbstractItemModel* filteredModel READ filteredModel CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(QString historyTitleKey READ historyTitleKey NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(int sortOption READ sortOption NOTIFY changed)
    Q_PROPERTY(QList<korvel::HomeSortOption> sortOptions READ sortOptions CONSTANT)
    Q_PROPERTY(bool hasActiveFilters READ hasActiveFilters NOTIFY changed)
    Q_PROPERTY(int activeFilterCount READ activeFilterCount NOTIFY changed)
    // The history screen's platform chips, each naming its site in platform
    // and its count in countText as the drawer writes it.
    Q_PROPERTY(QList<korvel::HomeFilterChip> platformChips READ platformChips NOTIFY changed)
    // The filter drawer's rows in the brand's order.
    Q_PROPERTY(QList<korvel::HomeFilterRow> filterRows READ filterRows NOTIFY changed)
    // The drawer's header (title, clear and close), where the drawer leads
    // with the media type row.
    Q_PROPERTY(bool filterHeader READ filterHeader CONSTANT)
    // The toolbar's filter toggle is an icon button, not a labelled chip.
    Q_PROPERTY(bool filterToggleIconOnly READ filterToggleIconOnly CONSTANT)
    // The home screen sits closer to the window's edges and top.
    Q_PROPERTY(bool snugMargins READ snugMargins CONSTANT)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    Q_PROPERTY(korvel::HomeBatchCounts batch READ batch NOTIFY selectionChanged)
    Q_PROPERTY(bool historyLoading READ historyLoading NOTIFY historyChanged)
    Q_PROPERTY(bool historyLoadingMore READ historyLoadingMore NOTIFY historyChanged)
    Q_PROPERTY(bool historyHasMore READ historyHasMore NOTIFY historyChanged)
    Q_PROPERTY(bool historyFailed READ historyFailed NOTIFY historyChanged)
    Q_PROPERTY(bool historyHeld READ historyHeld NOTIFY historyChanged)
    Q_PROPERTY(int historyMatchingCount READ historyMatchingCount NOTIFY historyChanged)
    // The Dunvale toolbar row (search, filter, sort, view mode, the history
    // overflow menu); the classic row everywhere else and on the playlist library.
    Q_PROPERTY(bool dunvaleRow READ dunvaleRow NOTIFY changed)
    // The history overflow menu, in menu order.
    Q_PROPERTY(QList<korvel::HomeMenuEntry> historyOverflowEntries READ historyOverflowEntries NOTIFY overflowChanged)

public:
    struct Sources {
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<FilterNotifier> filter;
        std::shared_ptr<FilteredDownloads> filtered;
        std::shared_ptr<BatchSelectionNotifier> selection;
        // Built on first use, only where the brand pages the history.
        std::function<std::shared_ptr<DownloadHistoryController>()> historyController;
        Brand brand = Brand::korvel;
        // Let go whenever the manager goes back to a tab or to the history.
        std::shared_ptr<StateCell<std::optional<QString>>> activePlaylistContext;
    };

    explicit HomeManagerModel(Sources sources, QObject* parent = nullptr);
    ~HomeManagerModel() override;

    QList<HomeManagerTab> tabs() const;
    bool playlistView() const;
    QAbstractItemModel* listModel() const;
    QAbstractItemModel* filteredModel() const;
    bool pagedHistory() const;
    int totalCount() const;
    // The downloads history screen's title for the selected tab.
    QString historyTitleKey() const;
    int shownCount() const;
    QString searchQuery() const;
    int sortOption() const;
    QList<HomeSortOption> sortOptions() const;
    bool hasActiveFilters() const;
    int activeFilterCount() const;
    QList<HomeFilterChip> platformChips() const;
    QList<HomeFilterRow> filterRows() const;
    bool filterHeader() const;
    bool snugMargins() const { return BrandConfig::resolve(m_sources.brand).usesSnugHomeMargins(); }
    bool filterToggleIconOnly() const;
    int selectionCount() const;
    HomeBatchCounts batch() const;
    const BatchSelectionLists& batchLists() const { return m_batch; }
    bool historyLoading() const;
    bool historyLoadingMore() const;
    bool historyHasMore() const;
    bool historyFailed() const;
    bool historyHeld() const;
    int historyMatchingCount() const;
    bool dunvaleRow() const;
    QList<HomeMenuEntry> historyOverflowEntries() const;

    Q_INVOKABLE void activateTab(int index);
    Q_INVOKABLE void setSearchQuery(const QString& text);
    // The search field's set-up ("hintKey", "alwaysExpanded", "expandedWidth",
    // "height") and whether an overflowing toolbar keeps it in view. The
    // filter's search text comes in as an argument so that bindings follow it.
    Q_INVOKABLE korvel::HomeSearchField searchField(bool playlistRoot, const QString& filterSearchText) const;
    Q_INVOKABLE bool keepSearchVisible(bool searchFocused, const QString& filterSearchText, bool playlistRoot) const;
    Q_INVOKABLE void setSort(int option);
    Q_INVOKABLE void selectPlatform(const QString& platformName);
    Q_INVOKABLE void clearAllFilters();
    // Runs what a drawer chip or "More" entry does (its action and value).
    Q_INVOKABLE void pickFilterChip(int action, const QVariant& value);
    // The Dunvale header's clear: tab, statuses, platform and date; the
    // search text and the watch filter stay.
    Q_INVOKABLE void clearDrawerFilters();
    // Before the toggle opens or closes the drawer: opening a drawer without
    // watch chips resets the watch filter.
    Q_INVOKABLE void drawerToggling(bool opening);
    Q_INVOKABLE bool isSelected(qint64 id) const;
    Q_INVOKABLE void toggleSelected(qint64 id);
    // Selects every listed download, or clears them when all are selected.
    Q_INVOKABLE void toggleSelectVisible();
    Q_INVOKABLE void deselectAll();
    // Pause, resume, retry, rename, move, addToPlaylist, delete: handed to
    // whoever runs the bulk operations, with the ids of that action.
    Q_INVOKABLE void runBatchAction(const QString& action);
    // Back to the history view from a playlist: the playlist tab gives way to all.
    void showHistoryView();
    // An opened playlist: the playlist tab and view; its closing goes back to `tab`.
    void showPlaylistView();
    void showHistoryTab(FilterTab tab);
    FilterTab selectedTab() const;
    // While a view of a few downloads takes the list's place (a TikTok post),
    // the batch actions reach only those; none gives the list back.
    void setListedScope(std::optional<DownloadRecords> downloads);
    Q_INVOKABLE void loadMoreHistory();
    Q_INVOKABLE void refreshHistory();
    Q_INVOKABLE void applyPendingResults();
    Q_INVOKABLE void setHistoryAtTop(bool atTop);
    // "refresh", "retryFailed" (the listed downloads that can be retried) or
    // "cleanMissing"; the last two go out as batch actions.
    Q_INVOKABLE void runHistoryOverflow(const QString& action);

Q_SIGNALS:
    void changed();
    void listModelChanged();
    void selectionChanged();
    void historyChanged();
    void batchActionRequested(const QString& action, const QList<qint64>& ids);
    void overflowChanged();

private:
    void clearPlaylistContext();
    void rebuildSelection();
    void syncHistory();
    DownloadRecords listedDownloads() const;
    // The selected ids the current list holds, asked of the list by id.
    QList<qint64> listedSelection() const;
    // What the history overflow menu offers.
    struct Overflow {
        QList<qint64> retryable; // the listed downloads that can be retried
        bool anyFileMissing = false;
        bool operator==(const Overflow&) const = default;
    };
    Overflow overflow() const;
    // Tells the menu what it offers while the overflow shows; hidden, it is
    // read afresh once it shows again.
    void syncOverflow();

    Sources m_sources;
    DownloadManagerView m_view = DownloadManagerView::history;
    std::shared_ptr<DownloadHistoryController> m_history;
    std::unique_ptr<DownloadHistoryModel> m_historyModel;
    // What the selection's lists were last built from.
    struct Built {
        DownloadRecords downloads;
        QList<qint64> chosen;
        QSet<qint64> fileMissing;
        bool sameAs(const Built& other) const {
            return downloads.isSharedWith(other.downloads) && chosen == other.chosen &&
                   fileMissing == other.fileMissing;
        }
    };
    std::optional<Built> m_built;
    QList<qint64> m_selected;
    BatchSelectionLists m_batch;
    std::optional<DownloadRecords> m_listedScope;
    // The retryable downloads of the list they were looked for in.
    mutable std::optional<DownloadRecords> m_retryableFrom;
    mutable QList<qint64> m_retryable;
    // What the shown overflow menu was last told; none while it is hidden.
    std::optional<Overflow> m_shownOverflow;
};

} // namespace korvel
