#pragma once

#include "features/library/presentation/library_explorer_queries.h"

#include <QObject>

namespace korvel {

// The explorer's node, sort, filter, search and page, kept for the life of
// the process so that leaving the library and coming back finds them
// unchanged. A new node, sort, filter, scope or search starts at page 0.
class LibraryExplorerNotifier final : public QObject {
    Q_OBJECT
    // Empty while a system node is selected.
    Q_PROPERTY(QString selectedCollectionId READ selectedCollectionId NOTIFY changed)
    // The LibrarySystemNode selected, -1 while a collection is.
    Q_PROPERTY(int systemNode READ systemNode NOTIFY changed)
    Q_PROPERTY(int sort READ sort NOTIFY changed)
    Q_PROPERTY(int filter READ filter NOTIFY changed)
    Q_PROPERTY(bool searchAllFolders READ searchAllFolders NOTIFY changed)
    Q_PROPERTY(QString search READ search NOTIFY changed)
    Q_PROPERTY(QString folderSearch READ folderSearch NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool storageOffline READ storageOffline NOTIFY changed)

public:
    explicit LibraryExplorerNotifier(QObject* parent);

    const LibraryExplorerState& state() const { return m_state; }
    void select(LibraryNodeSelection node);
    void setSort(LibrarySort sort);
    void setFilter(LibraryMediaFilter filter);
    void setScope(LibrarySearchScope scope);
    void setStorageOffline(bool offline);

    QString selectedCollectionId() const;
    int systemNode() const;
    int sort() const { return int(m_state.sort); }
    int filter() const { return int(m_state.filter); }
    bool searchAllFolders() const { return m_state.scope == LibrarySearchScope::allFolders; }
    QString search() const { return m_state.search; }
    QString folderSearch() const { return m_state.folderSearch; }
    int page() const { return m_state.page; }
    bool storageOffline() const { return m_state.storageOffline; }

    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void setFolderSearch(const QString& text);
    Q_INVOKABLE void setPage(int page);

Q_SIGNALS:
    void changed();

private:
    void update(LibraryExplorerState next);

    LibraryExplorerState m_state;
};

} // namespace korvel
