#pragma once

#include "features/download_list/domain/download_list_assembly.h"

#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class DownloadDeletionService;
class DownloadListItemModel;
class DownloadsNotifier;
class FilterNotifier;
class FilteredDownloads;
class PlaylistExecutionSessionList;
class StateNotifierBase;

// The URL field's extraction as the home list shows it: a provisional row
// that follows the changes of the extraction's notifier.
class ProvisionalRowSource {
public:
    virtual ~ProvisionalRowSource() = default;
    virtual StateNotifierBase& changes() const = 0;
    virtual ExtractionProvisionalSource provisional() const = 0;
};

// Feeds the home list: the filtered downloads in display order, the URL
// field's extraction as a provisional row, the batch run, the durable
// executions, and the rows whose removal is staged. It reassembles on a
// change of any of them, once per change however many of them report it.
class HomeListFeed final : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::shared_ptr<DownloadListItemModel> model;
        std::shared_ptr<FilteredDownloads> filtered;
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<DownloadDeletionService> deletion;
        std::shared_ptr<const ProvisionalRowSource> provisional;
        // The durable executions, shown as execution rows; none shows none.
        std::shared_ptr<PlaylistExecutionSessionList> executions;
        // On the all tab a source playlist's downloads show as one group row;
        // the filter's search and sort also order the execution rows.
        std::shared_ptr<FilterNotifier> filter;
    };

    // Throws std::invalid_argument naming a missing provisional row, model,
    // filtered rows or downloads.
    explicit HomeListFeed(Sources sources, QObject* parent = nullptr);

    // What the filter decides beyond the filtered rows.
    struct FilterInputs {
        bool groupSourcePlaylists = false;
        QString executionSearchQuery;
        SortOption executionSortOption = SortOption::dateNewest;
        bool operator==(const FilterInputs&) const = default;
    };

    void refresh();

private:
    // What the last assembly was made from.
    struct Fed {
        DownloadListAssemblyInput input;
        QSet<qint64> waitingForSlotIds;
        QSet<qint64> fileMissingIds;
    };

    FilterInputs filterInputs() const;

    Sources m_sources;
    FilterInputs m_used;
    std::optional<Fed> m_fed;
};

} // namespace korvel
