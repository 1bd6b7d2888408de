#pragma once

#include "features/download_list/domain/download_list_assembler.h"
#include "features/download_list/presentation/download_assembly_runner.h"
#include "features/download_list/presentation/download_row_places.h"
#include "features/download_list/domain/download_row_presenter.h"
#include "features/download_list/domain/download_stall_line.h"
#include "features/download_list/domain/member_file_missing.h"
#include "features/download_list/presentation/download_card_values.h"
#include "features/download_list/presentation/download_row_values.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariantMap>
#include <map>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// The rows of the downloads list: the assembled items, each drawn from its
// presenter. A new assembly is applied as removals, insertions, one layout
// change when kept rows swapped places, and per-row changes; a progress
// report of one download changes only its row's progress roles. A change of
// many runs that keeps the rows' order, as a search key makes, is told run
// by run only around the rows a view has in sight; on either side of them,
// where no view holds a row, it is one removal and one insertion.
// Rows stand at places the list keeps apart from them (see
// DownloadRowSlots): a row a new list brings is made once a view reads it.
// Given a runner, the list assembles off the main thread, one assembly at a
// time, and the rows take the result on the main thread in a task of its
// own; an input given while an assembly runs makes its result stale: once
// it ends, the latest input is assembled.
class DownloadListItemModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the host of the list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    enum Role {
        IdentityRole = Qt::UserRole + 1,
        KindRole,
        DownloadIdRole,
        TitleRole,
        SubtitleRole,
        StatusTextRole,
        StatusColorRole,
        StatusIconRole,
        StatusRingRole,
        ShowsStatusLaneNarrowRole,
        ProgressRole,
        ShowsProgressRole,
        ProgressColorRole,
        RailVisibleRole,
        BackgroundRole,
        BorderRole,
        OpacityRole,
        PrimaryActionRole,
        PrimaryLabelRole,
        PrimaryIconRole,
        PrimaryColorRole,
        ShowsOpenFolderRole,
        MetadataTextRole,
        ShowsCompletedCheckRole,
        DiskFullTitleRole,
        FileMissingRole,
        ThumbnailRole,
        ThumbnailFallbackRole,
        ThumbnailShimmerRole,
        FileIconRole,
        FileTypeColorRole,
        ThumbnailGreyRole,
        ThumbnailOpacityRole,
        PlatformBadgeRole,
        DurationRole,
        CanOpenFromThumbnailRole,
        OpenLabelRole,
        AccessibilityLabelRole,
        CancellableRole,
        StackedRole,
        StallTextRole,
        StallRestartRole,
        RecoveryLabelRole,
        // A DownloadRowValues: what a download's row card shows.
        RowRole,
        // What each kind of card reads beyond the row values, as records:
        // empty ones for a row of another kind.
        TileRole,          // DownloadTileValues: a download's grid tile
        GroupCardRole,     // GroupCardValues: a group's row
        GroupGridRole,     // GroupGridValues: a group's or an execution's tile
        ExecutionCardRole, // ExecutionCardValues: an execution's row
        ProvisionalRole,   // ProvisionalWorkValues: work without a download row
    };
    Q_ENUM(Role)

    // Without a runner every input is assembled at once.
    explicit DownloadListItemModel(std::shared_ptr<DownloadProgressRegistry> progress = {}, Brand brand = Brand::korvel,
                                   std::shared_ptr<DownloadAssemblyRunner> assemblies = {}, QObject* parent = nullptr);
    ~DownloadListItemModel() override;

    // Assembles the inputs and applies the result.
    void setInput(const DownloadListAssemblyInput& input, const QSet<qint64>& waitingForSlotIds,
                  const QSet<qint64>& fileMissingIds);
    void setCompact(bool compact);
    bool dark() const { return m_palette.dark; }
    void setDark(bool dark);

    int count() const { return int(m_rows.size()); }
    const QList<DownloadListItem>& items() const { return m_items; }
    Q_INVOKABLE int indexOfIdentity(const QString& identity) const;
    // The rows the view has in sight, from `first` to `last`.
    Q_INVOKABLE void setRowsInSight(int first, int last);
    Q_INVOKABLE QString identityAt(int row) const;
    // The first download a row stands for, none for provisional rows.
    std::optional<DownloadEntity> downloadAt(int row) const;
    bool fileMissing(qint64 id) const { return m_fileMissing.contains(id); }
    bool waitingForSlot(qint64 id) const { return m_waitingForSlot.contains(id); }
    // Whether a grouped row has a member whose file is gone.
    bool anyMemberFileMissing(int row) const { return row >= 0 && row < m_rows.size() && resolved(row).fileMissing; }
    const MemberFileMissing& memberFileMissing() const { return m_groupMissing; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static const QList<int>& progressRoles();
    static const QList<int>& stallRoles();

    // The stalls the watchdog publishes, and the engine's answer whether a
    // stalled download can restart (none while unknown). Only rows whose
    // stall line changes are told.
    void setStalls(const std::map<qint64, DownloadStall>& stalls);
    void setStallRestartSupported(qint64 id, std::optional<bool> supported);
    // The running HTTP 403 recovery attempt of each download; only rows
    // whose recovery label changes are told.
    void setRecoveryAttempts(const QMap<qint64, int>& attempts);
    // The failed downloads whose cards withhold the sign-in suggestion.
    void setSignInSuppressed(const QSet<qint64>& ids);
    bool signInSuppressed(qint64 id) const { return m_signInSuppressed.contains(id); }

Q_SIGNALS:
    void countChanged();
    void darkChanged();
    // After each update of the items, once every row and index is final:
    // the insert, remove and layout signals come while rows still move.
    void itemsSettled();

private:
    // What a row shows, built when a view first reads the row: a long
    // list holds only the rows' identities until they scroll into sight.
    struct Look {
        // For a single download: its view; for other items the fields that
        // apply are filled from the item.
        DownloadRowView view;
        QString subtitle;
        bool cancellable = false;
        bool stacked = false;
        CardValues::Card card; // the kind's own values for its cards
    };
    struct Row {
        DownloadItemKey identity;
        QString kind;
        bool fileMissing = false; // for a group: any member's file
        qint64 downloadId = 0;
        QList<qint64> liveIds; // members whose progress the row shows
        QList<DownloadProgressSnapshot> liveShown; // what it shows of them
        std::optional<DownloadStallLineView> stall;
        QString recoveryLabel;
        std::shared_ptr<Look> look; // none until the row is read
        // The download of a row without its look: the row builds its look
        // from it, as items move while rows are inserted or removed.
        SharedRecord<DownloadEntity> unread;
        // The flags' generation the row was made in, for a row that left.
        quint64 flags = 0;
    };

    // An input with the flags it came with.
    struct Given {
        DownloadListAssemblyInput input;
        QSet<qint64> waitingForSlotIds;
        QSet<qint64> fileMissingIds;
    };
    // Assembles `given`, on the runner when there is one.
    void assembleInput(Given given);
    // Takes an assembly of `given` once it ended, unless a later input made it stale.
    void assembled(DownloadAssembly assembly, const Given& given);
    // Applies an assembly of `given` to the rows, with the flags it came with.
    void take(DownloadAssembly assembly, const Given& given);
    static void addLive(Row& row, const DownloadEntity& download);
    // `identities` holds each item's identity; taken by value, as a redraw
    // hands in the model's own list.
    void apply(QList<DownloadListItem> items, QList<DownloadItemKey> identities,
               DownloadRowPlacement placement, bool redraw = false);
    // Applies a change of many runs that keeps the kept rows' order: the runs
    // around the rows in sight one by one, the rest in a run on either side.
    void applyAroundSight(QList<DownloadListItem> items, QList<DownloadItemKey> identities,
                          DownloadRowPlacement placement, bool redraw);
    // Takes rows `first` to `last` out: those `keptOrder` keeps move to
    // their new places in `kept`.
    void removeRows(int first, int last, const QList<int>& keptOrder, QList<Row*>& kept);
    // Moves `rows` from `first` to `last` into the list at their own places.
    void insertRows(int first, int last, const QList<Row*>& rows);
    // Applies a change of many runs as one reset; rows kept keep what they read.
    void applyWhole(QList<DownloadListItem> items, QList<DownloadItemKey> identities,
                    DownloadRowPlacement placement, bool redraw);
    // Brings the rows to items the assembler edited in place.
    void applyPatch(const DownloadListAssembler::Patch& patch, DownloadRowPlacement placement);
    // Puts every row at its place once the rows are in order.
    void settle(DownloadRowPlacement placement);
    // Frees the items and identities the rows no longer show, where the
    // assemblies run.
    void letGo(QList<DownloadListItem> items, QList<DownloadItemKey> identities);
    void redrawAll();
    Row rowFor(const DownloadListItem& item, const DownloadItemKey& identity) const;
    // The row without its look where the look can wait for a reader (a
    // single download); the whole row otherwise.
    Row unreadRowFor(const DownloadListItem& item, const DownloadItemKey& identity) const;
    // The row at `r`, made now when no view read it since it came: one that
    // left with the same identity, unread and showing the same download
    // under the same flags, comes back as it was; otherwise it is made anew.
    Row& resolved(int r) const;
    // The row at `r` with its look, built now when it had none.
    const Row& readRow(int r) const;
    // A row whose look no view has read yet takes the new item's row
    // without one; a read row is built whole and compared.
    Row nextRowFor(const Row& shown, const DownloadListItem& item, const DownloadItemKey& identity) const;
    static bool sameRow(const Row& a, const Row& b);
    static DownloadRowValues rowValues(const Row& row);
    static ProvisionalWorkValues provisionalValues(const Row& row);
    // Forgets rows that left once they outnumber both the rows and `m_keepParked`.
    void pruneParked();
    int singleRow(qint64 id) const;
    void onProgress();
    DownloadListItem withLiveProgress(DownloadListItem item) const;
    std::optional<DownloadStallLineView> stallLineFor(const DownloadEntity& download) const;
    void refreshStallLine(qint64 id);
    QString recoveryLabelFor(const DownloadEntity& download) const;

    std::shared_ptr<DownloadProgressRegistry> m_progress;
    int m_progressListener = 0;
    // The rows in sight, as the view last told them; rows this far beyond
    // either end may hold items the view keeps ready (a list's or a grid's
    // cache of 320 px).
    static constexpr int kBeyondSight = 12;
    int m_firstInSight = 0;
    int m_lastInSight = 0;
    Brand m_brand;
    bool m_compact = false;
    DownloadListPalette m_palette;
    QSet<qint64> m_waitingForSlot;
    QSet<qint64> m_fileMissing;
    QSet<qint64> m_signInSuppressed;
    mutable MemberFileMissing m_groupMissing;
    // Unchanged downloads keep their records, and groups their members,
    // from one assembly to the next.
    // Held by pointer: an assembly off the main thread has it to itself.
    std::shared_ptr<DownloadListAssembler> m_assembler = std::make_shared<DownloadListAssembler>();
    std::shared_ptr<DownloadAssemblyRunner> m_assemblies;
    QFuture<DownloadAssembly> m_running; // the assembly running, if any
    // From the hand-off until the result is read: a finished assembly whose
    // result waits in the event queue still runs.
    bool m_assembling = false;
    std::optional<Given> m_next;         // the latest input given while it ran
    // Whether the assembler's last result is what the rows show: a stale
    // result dropped leaves the next assembly nothing to patch.
    bool m_assemblerShown = true;
    QList<DownloadListItem> m_items;
    // Rows are large: held by pointer, a reorder or an insertion near the
    // top moves pointers, not thousands of rows. None for a row no view
    // read since it came; the rows themselves are held by their slots.
    mutable QList<Row*> m_rows;
    // Each row's identity, in row order: an update walks these and reaches
    // only the rows that change.
    QList<DownloadItemKey> m_identities;
    // The slot of each row and of each identity the list keeps; rows that
    // left stay here too.
    DownloadRowSlots m_slots;
    mutable std::vector<std::unique_ptr<Row>> m_slotRows; // the row of each slot, once made
    std::vector<int> m_places; // the place of each slot, -1 for a row out of the list
    // While rows come, go and move, the places above are the last ones:
    // a row no view read waits for them.
    bool m_moving = false;
    // Bumped whenever what a row without its look holds may have moved
    // (missing files, stalls, recovery attempts, texts).
    quint64 m_flags = 0;
    qsizetype m_keepParked = 0; // the downloads there are
    // Rows that show live progress, by download id.
    QHash<qint64, int> m_liveRowById;
    std::map<qint64, DownloadStall> m_stalls;
    QHash<qint64, bool> m_stallRestartSupported;
    QMap<qint64, int> m_recoveryAttempts;
};

} // namespace korvel
