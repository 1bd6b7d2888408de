#pragma once

#include "core/errors/app_exception.h"
#include "features/library/domain/library_collection.h"
#include "features/library/domain/library_file_work.h"
#include "features/library/presentation/library_explorer_queries.h"
#include "features/library/presentation/screens/library_items_model.h"
#include "features/library/presentation/screens/library_tree_model.h"

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <chrono>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace korvel {

class DatabaseWatchBase;
class DesktopFiles;
class HomeLibraryServices;
class LibraryCollectionFeed;
class LibraryExplorerNotifier;
class LibraryFileWork;
class LibraryTreeWatch;
class PreferenceStore;

// One open library explorer: the page of media and its count, the
// collections pane, the folder rows, the back history and the selection,
// and the operations a person starts from it. The node, sort, filter,
// search and page live in the explorer notifier and outlive the screen.
class LibraryScreenState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the library screen's host")
    Q_PROPERTY(korvel::LibraryExplorerNotifier* explorer READ explorer CONSTANT)
    Q_PROPERTY(korvel::LibraryItemsModel* items READ items CONSTANT)
    Q_PROPERTY(korvel::LibraryTreeModel* tree READ tree CONSTANT)
    Q_PROPERTY(korvel::LibraryTreeModel* folders READ folders CONSTANT)
    Q_PROPERTY(int itemCount READ itemCountShown NOTIFY contentChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY contentChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY navigationChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY navigationChanged)
    // The current node's name: a collection's, or the Library Root's.
    Q_PROPERTY(QString title READ title NOTIFY navigationChanged)
    // The collections from the root down to the selected one.
    Q_PROPERTY(QStringList breadcrumbIds READ breadcrumbIds NOTIFY navigationChanged)
    Q_PROPERTY(QStringList breadcrumbNames READ breadcrumbNames NOTIFY navigationChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedFolderId READ selectedFolderId NOTIFY selectionChanged)
    Q_PROPERTY(bool gridView READ gridView NOTIFY viewChanged)
    Q_PROPERTY(double treeWidth READ treeWidth NOTIFY viewChanged)
    // What a drag of this screen's media rows carries.
    Q_PROPERTY(QString mediaMimeType READ mediaMimeType CONSTANT)

public:
    struct Parts {
        std::shared_ptr<LibraryExplorerNotifier> explorer;
        std::shared_ptr<HomeLibraryServices> library;
        std::shared_ptr<LibraryCollectionFeed> collections;
        std::shared_ptr<LibraryFileWork> files;
        std::shared_ptr<PreferenceStore> preferences;
        // Changes on disk under the Library Root, and the pause that
        // gathers a burst of them into one reconcile.
        std::shared_ptr<LibraryTreeWatch> watch;
        std::shared_ptr<TimerSource> timers;
        // The desktop's default app for a file and its file manager.
        std::shared_ptr<DesktopFiles> desktop;
        TextLookup tr;
        // "application/x-" and the brand's id.
        QString mediaMimeType;
    };
    // What a name dialog is asked for.
    enum class NameRequest { Create, Rename };
    Q_ENUM(NameRequest)

    // Throws std::invalid_argument naming a part `parts` leaves unset.
    explicit LibraryScreenState(Parts parts, QObject* parent = nullptr);
    ~LibraryScreenState() override;
    static void checkParts(const Parts& parts);

    LibraryExplorerNotifier* explorer() const;
    LibraryItemsModel* items() const { return m_items; }
    LibraryTreeModel* tree() const { return m_tree; }
    LibraryTreeModel* folders() const { return m_folders; }
    qint64 itemCount() const { return m_itemCount; }
    int itemCountShown() const { return int(std::min<qint64>(m_itemCount, std::numeric_limits<int>::max())); }
    int pageCount() const;
    bool busy() const { return m_busy; }
    bool canGoBack() const { return !m_history.isEmpty(); }
    bool canGoUp() const;
    QString title() const;
    QStringList breadcrumbIds() const;
    QStringList breadcrumbNames() const;
    int selectedCount() const { return int(m_selectedIds.size()); }
    QString selectedFolderId() const { return m_selectedFolderId; }
    bool gridView() const { return m_gridView; }
    double treeWidth() const { return m_treeWidth; }
    QString mediaMimeType() const { return m_parts.mediaMimeType; }
    const QList<LibraryCollection>& collections() const { return m_collections; }

    Q_INVOKABLE void selectRoot();
    Q_INVOKABLE void selectCollection(const QString& collectionId);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goUp();
    Q_INVOKABLE void toggleExpanded(const QString& collectionId);
    // A plain click selects the item alone; Ctrl adds or removes it; Shift
    // takes the range from the last plain or Ctrl click.
    Q_INVOKABLE void selectItem(const QString& mediaId, bool toggle, bool range);
    Q_INVOKABLE void selectFolder(const QString& collectionId);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE QStringList selectedIds() const { return m_selectedIds; }
    Q_INVOKABLE void setGridView(bool grid);
    Q_INVOKABLE void setTreeWidth(double width);
    Q_INVOKABLE void setSort(int sort);
    Q_INVOKABLE void setFilter(int filter);
    Q_INVOKABLE void setSearchScope(int scope);
    // The reason the name cannot be used under the parent (empty: the root),
    // or "" when it can; `excludeId` is the collection being renamed.
    Q_INVOKABLE QString nameProblem(const QString& name, const QString& parentId, const QString& excludeId) const;
    Q_INVOKABLE QString collectionName(const QString& collectionId) const;
    Q_INVOKABLE QString collectionParentId(const QString& collectionId) const;

    // Each asks for the Library Root first; then a name is asked through
    // `nameRequested` and given back with `submitName`.
    Q_INVOKABLE void startNewFolder();
    Q_INVOKABLE void startRename(const QString& collectionId);
    Q_INVOKABLE void submitName(korvel::LibraryScreenState::NameRequest request, const QString& collectionId,
                                const QString& name);
    // The media onto a collection (empty: the Library Root, Unsorted).
    Q_INVOKABLE void moveMedia(const QStringList& mediaIds, const QString& targetCollectionId);
    // Measures the collection's folder, then asks through `deleteRequested`
    // how it goes; `submitDelete` takes the answer (LibraryFolderDeleteMode).
    Q_INVOKABLE void startDelete(const QString& collectionId);
    Q_INVOKABLE void submitDelete(const QString& collectionId, int mode);
    Q_INVOKABLE void refresh();
    // A media item of the page in the desktop's app for its kind, or shown
    // in the file manager.
    Q_INVOKABLE void openItem(const QString& mediaId);
    Q_INVOKABLE void revealItem(const QString& mediaId);
    // The width of one grid cell, its gap included, for a grid `width` wide.
    Q_INVOKABLE double gridCellWidth(double width, bool compact) const;

    // The coroutines behind the commands, for tests.
    QCoro::Task<bool> createCollection(QString name, std::optional<QString> parentId);
    QCoro::Task<bool> renameCollection(QString collectionId, QString name);
    QCoro::Task<bool> moveMediaTo(QStringList mediaIds, std::optional<QString> targetCollectionId);
    // `notify`: a toast says when it is done.
    QCoro::Task<> reconcile(bool notify = true);
    QCoro::Task<bool> deleteCollection(QString collectionId, LibraryFolderDeleteMode mode);
    QCoro::Task<bool> openMedia(QString mediaId);
    QCoro::Task<bool> revealMedia(QString mediaId);
    // How long file changes settle before they are reconciled.
    static constexpr std::chrono::milliseconds kReconcilePause{900};

Q_SIGNALS:
    void contentChanged();
    void busyChanged();
    void navigationChanged();
    void selectionChanged();
    void viewChanged();
    // The name dialog: `initialName` for a rename, the parent the name goes under.
    void nameRequested(korvel::LibraryScreenState::NameRequest request, const QString& collectionId,
                       const QString& parentId, const QString& initialName);
    void toast(const QString& text, bool error);
    // An error toast whose `action` shows the item in the file manager.
    void openFailed(const QString& text, const QString& action, const QString& mediaId);
    // The choice of how a collection goes: the number of entries its folder
    // holds and their size, as text.
    void deleteRequested(const QString& collectionId, const QString& name, int entries, const QString& size);

private:
    QCoro::Task<bool> ensureWritableRoot();
    QCoro::Task<> askName(NameRequest request, QString collectionId);
    QCoro::Task<> askDelete(QString collectionId);
    template <typename T>
    QCoro::Task<T> runOperation(QCoro::Task<T> operation);
    void showFailure(const QString& word, std::exception_ptr error, const QString& message);
    std::optional<LibraryMediaItem> pageItem(const QString& mediaId) const;
    // The item's file, only when its stored name stays inside its folder.
    std::optional<QString> ownedPath(const LibraryMediaItem& item, const QString& word) const;
    void navigate(LibraryNodeSelection node, bool record);
    void onExplorerChanged();
    void rewatchContent();
    void rebuildTree();
    void rebuildFolders();
    void restorePreferences();
    void checkStorage();
    void scheduleReconcile();
    QString lx(const QString& key) const;
    QString rootPath() const;
    std::optional<QString> selectedCollection() const;
    bool knowsCollection(const QString& id) const;

    Parts m_parts;
    LibraryItemsModel* m_items;
    LibraryTreeModel* m_tree;
    LibraryTreeModel* m_folders;
    QList<LibraryCollection> m_collections;
    bool m_collectionsLoaded = false;
    QHash<QString, qint64> m_directCounts;
    QHash<QString, qint64> m_totals;
    qint64 m_itemCount = 0;
    bool m_busy = false;
    QList<LibraryNodeSelection> m_history;
    QSet<QString> m_expanded;
    QStringList m_selectedIds;
    QString m_anchorId;
    QString m_selectedFolderId;
    bool m_gridView = false;
    double m_treeWidth = 280;
    double m_inspectorWidth = 320;
    std::optional<QString> m_restoreCollectionId;
    LibraryExplorerState m_watchedState;
    QList<LibraryCollection> m_watchedCollections;
    bool m_contentWatched = false;
    std::shared_ptr<DatabaseWatchBase> m_collectionsWatch;
    std::shared_ptr<DatabaseWatchBase> m_countsWatch;
    std::shared_ptr<DatabaseWatchBase> m_itemsWatch;
    std::shared_ptr<DatabaseWatchBase> m_countWatch;
    std::shared_ptr<void> m_rootWatch;
    std::unique_ptr<TimerSource::Handle> m_reconcilePause;
};

} // namespace korvel
