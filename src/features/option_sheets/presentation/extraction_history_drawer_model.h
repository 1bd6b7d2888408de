#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/option_sheets/domain/clipboard_entry_kind.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class ExtractionHistoryDrawerDownloads;
class PendingExtractionHistoryList;

// What the drawer changes beside its host: the pending history and the two
// switches it shows.
class ExtractionHistoryDrawerStore {
public:
    virtual ~ExtractionHistoryDrawerStore() = default;
    // Whether the history was saved without these URLs.
    virtual QCoro::Task<bool> removeItems(QStringList urls) = 0;
    // Marks the entry to stay listed once its download exists; reports nothing.
    virtual QCoro::Task<> keepItemAfterDownload(QString url) = 0;
    virtual bool keepAfterDownload() const = 0;
    virtual void setKeepAfterDownload(bool keep) = 0;
    virtual bool clipboardDetection() const = 0;
    virtual void toggleClipboardDetection() = 0;
};

// The clipboard links waiting to be downloaded, newest first, as the
// drawer shows them: the rows are the current tab's entries, following each
// change of the pending history. The tab and the selection live from one
// opening of the drawer to its close; what is done with an entry is the
// host's.
class ExtractionHistoryDrawerModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the drawer's host")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY countChanged)
    Q_PROPERTY(QList<int> tabCounts READ tabCounts NOTIFY countChanged)
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged)
    // Selected entries among the rows.
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(Qt::CheckState selectAllState READ selectAllState NOTIFY selectionChanged)
    Q_PROPERTY(bool keepAfterDownload READ keepAfterDownload WRITE setKeepAfterDownload NOTIFY switchesChanged)
    Q_PROPERTY(bool clipboardDetection READ clipboardDetection NOTIFY switchesChanged)

public:
    enum Role { UrlRole = Qt::UserRole + 1, TitleRole, ThumbnailRole, KindRole, SelectedRole };
    enum Tab { All, Video, Playlist, Channel };
    Q_ENUM(Tab)

    // Throws std::invalid_argument naming a missing collaborator.
    ExtractionHistoryDrawerModel(std::shared_ptr<PendingExtractionHistoryList> pending,
                                 std::shared_ptr<ExtractionHistoryDrawerStore> store,
                                 std::shared_ptr<ExtractionHistoryDrawerDownloads> downloads,
                                 QObject* parent = nullptr);

    // The store's switches moved.
    void refreshSwitches() { Q_EMIT switchesChanged(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    int pendingCount() const { return int(m_entries.size()); }
    QList<int> tabCounts() const;
    int tab() const { return int(m_tab); }
    int selectedCount() const { return int(selectedRows().size()); }
    Qt::CheckState selectAllState() const;
    bool keepAfterDownload() const { return m_store->keepAfterDownload(); }
    void setKeepAfterDownload(bool keep) { m_store->setKeepAfterDownload(keep); }
    bool clipboardDetection() const { return m_store->clipboardDetection(); }

    // The drawer was built: the first tab, nothing selected.
    Q_INVOKABLE void opened();
    // The drawer went: answers that come later are dropped.
    Q_INVOKABLE void closed();
    Q_INVOKABLE void toggleClipboardDetection() { m_store->toggleClipboardDetection(); }
    // Chooses a tab; the selection empties, also for the current tab.
    Q_INVOKABLE void setTab(int tab);
    Q_INVOKABLE void setSelected(int row, bool selected);
    // Selects every row, or unselects them when all are selected.
    Q_INVOKABLE void toggleAllRows();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void openWithOptions(int row);
    Q_INVOKABLE void download(int row);
    Q_INVOKABLE void downloadSelected();
    Q_INVOKABLE void downloadAll();
    Q_INVOKABLE void deleteSelected();
    // A swiped row; `deleteFailed` brings it back when the history was not saved.
    Q_INVOKABLE void deleteRow(const QString& url);
    // Every pending URL, of all tabs, as the clear question opens.
    Q_INVOKABLE QStringList clearableUrls() const;
    // Answers through `clearFinished`.
    Q_INVOKABLE void clear(const QStringList& urls);
    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }

Q_SIGNALS:
    void countChanged();
    void tabChanged();
    void selectionChanged();
    void switchesChanged();
    void saveFailed();
    void deleteFailed(const QString& url);
    void clearFinished(bool cleared);
    // The drawer's close button; closing it is the owner's.
    void closeRequested();

private:
    struct Entry {
        VideoInfo info;
        ClipboardEntryKind kind;
    };
    // Takes the pending history's current entries.
    void readPending();
    void rebuildRows();
    QList<int> selectedRows() const;
    QList<VideoInfo> infosOf(const QList<int>& rows) const;
    void forget(const QStringList& urls);
    QCoro::Task<> downloadEntries(QList<VideoInfo> entries);
    QCoro::Task<> removeEntries(QStringList urls, bool selected);
    QCoro::Task<> clearEntries(QStringList urls);

    std::shared_ptr<PendingExtractionHistoryList> m_pending;
    std::shared_ptr<ExtractionHistoryDrawerStore> m_store;
    std::shared_ptr<ExtractionHistoryDrawerDownloads> m_downloads;
    QList<Entry> m_entries;
    // Indexes into m_entries of the current tab's rows.
    QList<int> m_rows;
    ClipboardHistoryTab m_tab = ClipboardHistoryTab::all;
    QSet<QString> m_selected;
    // Which opening of the drawer a late answer belongs to.
    quint64 m_opening = 0;
    bool m_open = false;
};

} // namespace korvel
