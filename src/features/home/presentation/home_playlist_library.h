#pragma once

#include "core/database/app_database.h"
#include "core/database/query_records.h"
#include "core/network/state_cell.h"
#include "features/download_list/presentation/download_feedback.h"
#include "features/downloads/domain/state/download_filter_state.h"
#include "features/downloads/domain/state/playlist_library.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QSet>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class DownloadListModel;
class DownloadOpener;
class HomePlaylistLibrary;
class UserPlaylistsSource;
class DownloadsNotifier;
class FilterNotifier;
class HomeManagerModel;
class Latch;
class PlaylistLibraryModel;
class WatchProgressService;

// The questions and dialogs of the playlist library, each over the view that asked.
class PlaylistLibraryDialogs {
public:
    using View = QPointer<QObject>;
    virtual ~PlaylistLibraryDialogs() = default;
    // The name the user gives (trimmed, not empty), or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askName(View view, QString title, QString confirmLabel,
                                                        QString initial) = 0;
    virtual QCoro::Task<bool> confirmDelete(View view, QString playlistTitle) = 0;
    // How many downloads the user added to the playlist, or none when
    // cancelled; `members` are in it already.
    virtual QCoro::Task<std::optional<qint64>> addDownloads(View view, QString playlistId, QString title,
                                                            QSet<qint64> members) = 0;
    // The group dialog of a history row, playing through `library`, until it closes.
    virtual QCoro::Task<> showGroupDialog(View view, PlaylistLibraryItem item,
                                          QPointer<HomePlaylistLibrary> library) = 0;
};

// The playlists of the download manager: the groups it shows under its
// filters (user playlists read from the repository and kept current by its
// watch), the playlist open in the manager with its header and members, and
// the user playlist commands, each ending in a toast.
class HomePlaylistLibrary final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the home screen")
    Q_PROPERTY(bool empty READ empty NOTIFY itemsChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedKindLabelKey READ selectedKindLabelKey NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool selectedIsUser READ selectedIsUser NOTIFY selectionChanged)
    Q_PROPERTY(bool selectedPlayable READ selectedPlayable NOTIFY selectionChanged)
    // The members of the open playlist, in playlist order.
    Q_PROPERTY(QAbstractItemModel* members READ members CONSTANT)

public:
    using View = QPointer<QObject>;
    struct Deps {
        std::shared_ptr<const UserPlaylistsSource> playlists;
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<FilterNotifier> filter;
        HomeManagerModel* manager = nullptr;
        PlaylistLibraryModel* cards = nullptr;
        std::shared_ptr<DownloadOpener> opener;
        // The watched part of played downloads, for the watch filter.
        std::shared_ptr<WatchProgressService> watchProgress;
        // The group open or playing, for the rest of the application.
        std::shared_ptr<StateCell<std::optional<QString>>> activeContext;
        DownloadFeedback feedback;
        std::shared_ptr<PlaylistLibraryDialogs> dialogs;
        // What the date filters count from.
        std::shared_ptr<const Clock> clock;
        TextLookup tr;
    };

    // Throws std::invalid_argument naming a missing playlists source,
    // dialogs, clock, downloads or filter.
    explicit HomePlaylistLibrary(Deps deps, QObject* parent = nullptr);
    ~HomePlaylistLibrary() override;

    bool empty() const { return m_visible.isEmpty(); }
    bool hasSelection() const { return m_selected.has_value(); }
    QString selectedTitle() const;
    QString selectedKindLabelKey() const;
    int selectedCount() const;
    bool selectedIsUser() const;
    bool selectedPlayable() const;
    QAbstractItemModel* members() const;
    const QList<PlaylistLibraryItem>& visible() const { return m_visible; }
    // Every group, before the manager's filters.
    const QList<PlaylistLibraryItem>& all() const { return m_all; }
    std::optional<QString> selectedKey() const { return m_selectedKey; }
    QList<DownloadEntity> selectedMembers() const {
        return m_selected ? m_selected->downloads : QList<DownloadEntity>{};
    }

    // A card of the library: the group opens inside the manager.
    Q_INVOKABLE void open(const QString& key);
    // Back from an open playlist: to the library, or to the tab it was opened from.
    Q_INVOKABLE void close();
    Q_INVOKABLE void play(QObject* view);
    // A group's finished video and audio, in member order, become the queue
    // and the first plays; nothing when there is none.
    void playItem(const PlaylistLibraryItem& item, QObject* view);
    // A group row of the history: its group, as the library has it now, opens
    // in the group dialog; nothing when the library has no such group.
    void openGroupByKey(const QString& key, QObject* view);
    Q_INVOKABLE void create(QObject* view) { runDetached(runCreate(view)); }
    Q_INVOKABLE void rename(QObject* view) { runDetached(runRename(view)); }
    Q_INVOKABLE void remove(QObject* view) { runDetached(runRemove(view)); }
    Q_INVOKABLE void addDownloads(QObject* view) { runDetached(runAddDownloads(view)); }
    Q_INVOKABLE void moveMember(qint64 downloadId, int step, QObject* view) {
        runDetached(runMove(view, downloadId, step));
    }
    Q_INVOKABLE void removeMember(qint64 downloadId, QObject* view) {
        runDetached(runRemoveMember(view, downloadId));
    }

    // Awaitable forms for tests.
    QCoro::Task<> reload();
    QCoro::Task<> runCreate(View view);
    QCoro::Task<> runRename(View view);
    QCoro::Task<> runRemove(View view);
    QCoro::Task<> runAddDownloads(View view);
    QCoro::Task<> runMove(View view, qint64 downloadId, int step);
    QCoro::Task<> runRemoveMember(View view, qint64 downloadId);

Q_SIGNALS:
    void itemsChanged();
    void selectionChanged();
    // A read of the user playlists ended.
    void reloaded();

private:
    void runDetached(QCoro::Task<> task);
    void closeNow();
    // A change of the downloads state that leaves its list and its running
    // session as they were (flags, errors) leaves the library as it is.
    void onDownloadsChanged();
    // The library from the downloads and the playlists, then what the filter shows of it.
    void rebuild();
    // What the filter shows of the library as it stands: the library itself
    // follows the downloads and the playlists, not the filter.
    void refilter();
    void select(std::optional<QString> key);
    void openKey(const QString& key);
    std::optional<PlaylistLibraryItem> selectedUserPlaylist() const;
    void setActiveContext(std::optional<QString> key);
    void fail(const View& view, const std::exception_ptr& error);
    void succeed(const View& view, const QString& text);

    Deps m_deps;
    AppDatabase::WatchHandle m_watch;
    QList<UserPlaylistSummary> m_summaries;
    QList<UserPlaylistMembership> m_memberships;
    // What the library was last built from.
    DownloadRecords m_builtFrom;
    std::optional<PlaylistSession> m_builtSession;
    QList<PlaylistLibraryItem> m_all;
    QList<PlaylistLibraryItem> m_visible;
    std::optional<QString> m_selectedKey;
    std::optional<PlaylistLibraryItem> m_selected;
    std::optional<FilterTab> m_tabBeforePlaylist;
    std::unique_ptr<DownloadListModel> m_members;
    // A reload asked for while one runs runs again after it.
    bool m_loading = false;
    bool m_reloadAgain = false;
    // Opens when the running read ends, however it ends.
    std::shared_ptr<Latch> m_reading;
};

} // namespace korvel
