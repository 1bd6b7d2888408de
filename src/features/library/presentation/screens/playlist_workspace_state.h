/*
 * Gives QML a paged list of playlists and at most one opened playlist, along with the commands
 * that act on them. Commands come in as invokable calls, several of them backed by QCoro tasks,
 * and the screen learns of the outcome through change signals or a toast. The opened playlist is a
 * copy held in m_opened, from which the open, id, title and count getters are answered. Properties
 * are grouped by area under a shared NOTIFY signal, so changing one value means emitting its
 * group's signal, which makes QML read the whole group again.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/utils/format/formatters.h"
#include "features/library/domain/playlist_library_items.h"
#include "features/library/presentation/screens/playlist_member_model.h"
#include "features/library/presentation/screens/playlist_overview_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

// Names alone are enough here, because the header holds these classes only through raw pointers
// and shared_ptr; code that calls into them needs their full headers.
class PlaylistDetailController;
class PlaylistLibraryStore;
class PlaylistMediaPicker;
class PlaylistOverviewController;
class PlaylistPlayback;

// The playlists mode of the library screen: the pages of user playlists,
// or the members of the one opened, and what a person does to them.
class PlaylistWorkspaceState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the library screen's host")
    Q_PROPERTY(korvel::PlaylistOverviewModel* playlists READ playlists CONSTANT)
    Q_PROPERTY(korvel::PlaylistMemberModel* members READ members CONSTANT)
    Q_PROPERTY(bool overviewLoading READ overviewLoading NOTIFY overviewChanged)
    Q_PROPERTY(bool overviewFailed READ overviewFailed NOTIFY overviewChanged)
    Q_PROPERTY(QString overviewSearch READ overviewSearch NOTIFY overviewChanged)
    Q_PROPERTY(int page READ page NOTIFY overviewChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY overviewChanged)
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY openedChanged)
    Q_PROPERTY(QString openedId READ openedId NOTIFY openedChanged)
    Q_PROPERTY(QString openedTitle READ openedTitle NOTIFY openedChanged)
    Q_PROPERTY(QString openedMetadata READ openedMetadata NOTIFY openedChanged)
    Q_PROPERTY(int openedItemCount READ openedItemCount NOTIFY openedChanged)
    Q_PROPERTY(QString openedPrimaryThumbnail READ openedPrimaryThumbnail NOTIFY openedChanged)
    Q_PROPERTY(QString openedSecondaryThumbnail READ openedSecondaryThumbnail NOTIFY openedChanged)
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY detailChanged)
    Q_PROPERTY(bool detailLoadingMore READ detailLoadingMore NOTIFY detailChanged)
    Q_PROPERTY(bool detailFailed READ detailFailed NOTIFY detailChanged)
    Q_PROPERTY(bool detailHasMore READ detailHasMore NOTIFY detailChanged)
    Q_PROPERTY(QString detailSearch READ detailSearch NOTIFY detailChanged)
    Q_PROPERTY(bool canReorder READ canReorder NOTIFY detailChanged)
    Q_PROPERTY(bool reorderBlocked READ reorderBlocked NOTIFY detailChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    // The overview as cards rather than rows, for as long as this state lives.
    Q_PROPERTY(bool gridView READ gridView WRITE setGridView NOTIFY gridViewChanged)

public:
    // Taken by value, so the state shares ownership of the services and they live at least as long
    // as it does. Every member can be left empty by a caller, which is why the set is checked as a
    // whole.
    struct Parts {
        std::shared_ptr<PlaylistLibraryStore> store;
        std::shared_ptr<PlaylistPlayback> playback;
        std::shared_ptr<PlaylistMediaPicker> picker;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<const Clock> clock;
        TextLookup tr;
        NamedTextLookup named;
        CountedTextLookup counted;
    };
    enum class ToastKind { Error, Warning };
    // Q_ENUM registers the kinds with the meta-object system, so a QML handler of toast can
    // compare against them by name.
    Q_ENUM(ToastKind)
    static constexpr std::chrono::milliseconds kSearchPause{250};

    // Throws std::invalid_argument naming a part `parts` leaves unset.
    explicit PlaylistWorkspaceState(Parts parts, QObject* parent = nullptr);
    ~PlaylistWorkspaceState() override;
    // Static, so a set of parts can be checked before any object exists.
    static void checkParts(const Parts& parts);

    // QML does not watch a CONSTANT property, so this pointer and the one below must name the same
    // models for the object's whole life. New rows have to arrive through the models' own signals.
    PlaylistOverviewModel* playlists() const { return m_playlists; }
    PlaylistMemberModel* members() const { return m_members; }
    bool overviewLoading() const;
    bool overviewFailed() const;
    QString overviewSearch() const;
    int page() const;
    bool hasNext() const;
    bool detailOpen() const { return m_opened.has_value(); }
    // An empty string stands for no opened playlist, so callers that need to tell the two apart
    // should ask detailOpen.
    QString openedId() const { return m_opened ? m_opened->id : QString(); }
    QString openedTitle() const { return m_opened ? m_opened->title : QString(); }
    QString openedMetadata() const;
    // The count comes from the copy in m_opened, not from the rows in the member model, so it can
    // differ from the number of members loaded so far.
    int openedItemCount() const { return m_opened ? int(m_opened->itemCount) : 0; }
    QString openedPrimaryThumbnail() const;
    QString openedSecondaryThumbnail() const;
    bool detailLoading() const;
    bool detailLoadingMore() const;
    bool detailFailed() const;
    bool detailHasMore() const;
    QString detailSearch() const;
    // Every member loaded, no search, and at least two of them.
    bool canReorder() const;
    // The list is partial or filtered, so its order cannot be sent whole.
    bool reorderBlocked() const;
    int selectedCount() const { return int(m_selected.size()); }
    bool gridView() const { return m_gridView; }
    void setGridView(bool grid);
    // Refers to the live member, not a snapshot: after a co_await it may be empty or hold another
    // playlist. Copy what is needed before suspending.
    const std::optional<PlaylistOverviewItem>& opened() const { return m_opened; }
    PlaylistOverviewController* overview() const { return m_overview; }
    PlaylistDetailController* detail() const { return m_detail; }

    // Each change waits for a pause in typing; either box's change replaces
    // the other's pending search.
    Q_INVOKABLE void searchPlaylists(const QString& text);
    Q_INVOKABLE void searchMembers(const QString& text);
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void retryOverview();
    Q_INVOKABLE void openPlaylist(const QString& playlistId);
    Q_INVOKABLE void closePlaylist();
    // The title of a listed or the opened playlist, for its dialogs.
    Q_INVOKABLE QString playlistTitle(const QString& playlistId) const;
    Q_INVOKABLE void createPlaylist(const QString& name);
    Q_INVOKABLE void renamePlaylist(const QString& playlistId, const QString& name);
    Q_INVOKABLE void deletePlaylist(const QString& playlistId);
    Q_INVOKABLE void playPlaylist(const QString& playlistId);
    Q_INVOKABLE void toggleMember(const QString& mediaItemId);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void removeMember(const QString& mediaItemId);
    Q_INVOKABLE void removeSelected();
    // `newIndex` is where the dragged member ends in the new order.
    Q_INVOKABLE void moveMember(int oldIndex, int newIndex);
    Q_INVOKABLE void playMember(const QString& mediaItemId);
    Q_INVOKABLE void addMedia();
    Q_INVOKABLE void loadMoreMembers();
    Q_INVOKABLE void retryMembers();

    // The coroutines behind the commands, for tests.
    QCoro::Task<> create(QString name);
    // Arguments are taken by value throughout these coroutines, because the frame must own them: a
    // reference passed by the caller could dangle once the task first suspends.
    QCoro::Task<> rename(QString playlistId, QString name);
    QCoro::Task<> remove(QString playlistId);
    QCoro::Task<> play(QString playlistId);
    QCoro::Task<> removeItems(QString playlistId, QList<PlaylistDetailItem> items);
    // Indices follow moveMember: with members A, B, C, D, moving 0 to 2 gives B, C, A, D.
    QCoro::Task<> reorder(int oldIndex, int newIndex);
    QCoro::Task<> playItem(QString mediaItemId);
    QCoro::Task<> refreshPlaylist(QString playlistId);
    // Cancelled, nothing is read again.
    QCoro::Task<> addMediaTo(QString playlistId, QString title);
    // Every playable download of the playlist, in playlist order.
    QCoro::Task<QList<DownloadEntity>> loadQueue(QString playlistId);

Q_SIGNALS:
    void overviewChanged();
    void openedChanged();
    void detailChanged();
    void selectionChanged();
    void gridViewChanged();
    void toast(const QString& text, korvel::PlaylistWorkspaceState::ToastKind kind);

private:
    void open(const PlaylistOverviewItem& playlist);
    void close();
    void setSelection(QSet<QString> selected);
    // The callback runs after the caller has returned, so it must capture the search text by value
    // and not the const reference the invokable received.
    void debounce(std::function<void()> search);
    // Takes an exception_ptr because co_await is not allowed inside a catch block: a coroutine can
    // store the error there and report it after leaving the handler.
    void showMutationError(const QString& operation, const std::exception_ptr& error);
    // Returns a copy, so the result stays valid when the page's rows are replaced.
    std::optional<PlaylistOverviewItem> listed(const QString& playlistId) const;
    QString metadataOf(const PlaylistOverviewItem& playlist) const;

    Parts m_parts;
    PlaylistOverviewModel* m_playlists;
    PlaylistMemberModel* m_members;
    PlaylistOverviewController* m_overview;
    // Null at first, so whatever reads it has to allow for there being no detail controller.
    PlaylistDetailController* m_detail = nullptr;
    std::optional<PlaylistOverviewItem> m_opened;
    // Media item ids, each held once and in no particular order; an order for the items has to
    // come from elsewhere.
    QSet<QString> m_selected;
    bool m_gridView = false;
    // One handle serves both search boxes, which is why a change in either displaces the other's
    // wait. Declared last, it is destroyed before the timer source in m_parts is released.
    std::unique_ptr<TimerSource::Handle> m_searchPause;
};

} // namespace korvel
