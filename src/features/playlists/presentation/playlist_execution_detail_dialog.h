#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/download_list/domain/group_grid_menus.h"
#include "features/download_list/presentation/card_menu_item.h"
#include "features/download_list/presentation/download_feedback.h"
#include "features/download_list/presentation/download_list_selection.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/playlists/domain/playlist_execution_item_removal.h"
#include "features/playlists/domain/playlist_execution_page_view.h"
#include "features/playlists/domain/playlist_execution_session_list.h"
#include "features/playlists/presentation/playlist_execution_detail_commands.h"
#include "features/playlists/presentation/playlist_execution_detail_downloads.h"
#include "features/playlists/domain/playlist_execution_page_source.h"

#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class DownloadListController;
class DownloadListItemModel;
class PlaylistExecutionItemRowsModel;
class TikTokPostDetailModel;

// One playlist or source execution in a dialog: its header and actions, a
// banner while it waits for a destination, its items one page at a time
// (each as the cards of its downloads, or a placeholder with its state
// while it has none), and a footer with paging, page size, the selection
// and its deletion. It follows the execution live and closes itself once
// the execution is gone.
class PlaylistExecutionDetailDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showPlaylistExecutionDetailDialog")
    Q_MOC_INCLUDE("features/download_list/presentation/download_list_controller.h")
    Q_MOC_INCLUDE("features/download_list/presentation/tiktok_post_detail_model.h")
    Q_MOC_INCLUDE("features/playlists/presentation/playlist_execution_item_rows_model.h")
    Q_PROPERTY(QString executionId READ executionId CONSTANT)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool fixedCollection READ fixedCollection NOTIFY changed)
    Q_PROPERTY(QString platform READ platform NOTIFY changed)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY changed)
    Q_PROPERTY(bool headerLineWarns READ headerLineWarns NOTIFY changed)
    Q_PROPERTY(bool offersRetry READ offersRetry NOTIFY changed)
    Q_PROPERTY(bool organizationRetry READ organizationRetry NOTIFY changed)
    Q_PROPERTY(bool bannerOffersRetry READ bannerOffersRetry NOTIFY changed)
    Q_PROPERTY(bool bannerOffersChangeDestination READ bannerOffersChangeDestination NOTIFY changed)
    Q_PROPERTY(QString plannedFolder READ plannedFolder NOTIFY changed)
    Q_PROPERTY(QString itemsState READ itemsStateName NOTIFY changed)
    Q_PROPERTY(QString itemsMessage READ itemsMessage NOTIFY changed)
    Q_PROPERTY(korvel::PlaylistExecutionItemRowsModel* items READ items CONSTANT)
    Q_PROPERTY(korvel::DownloadListController* cards READ cards CONSTANT)
    Q_PROPERTY(int shownPage READ shownPage NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
    Q_PROPERTY(int pageSize READ pageSize NOTIFY changed)
    Q_PROPERTY(QList<korvel::CardMenuItem> pageSizeMenu READ pageSizeMenu CONSTANT)
    Q_PROPERTY(bool someSelected READ someSelected NOTIFY changed)
    Q_PROPERTY(int selectAllState READ selectAllState NOTIFY changed)
    Q_PROPERTY(bool pageHasItems READ pageHasItems NOTIFY changed)
    Q_PROPERTY(bool deletionOffered READ deletionOffered NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool postOpen READ postOpen NOTIFY changed)
    Q_PROPERTY(korvel::TikTokPostDetailModel* post READ post CONSTANT)

public:
    using View = QPointer<QObject>;
    enum class ItemsState { loading, error, failure, items };

    // Every part is required: the model refuses to be built without one.
    struct Deps {
        std::shared_ptr<PlaylistExecutionSessionList> sessions;
        std::shared_ptr<PlaylistExecutionItemRemoval> itemRemoval;
        std::shared_ptr<PlaylistExecutionPageSource> pages;
        // Call refresh() when its rows or staged deletions change.
        std::shared_ptr<PlaylistExecutionDetailDownloads> downloads;
        // The dialog's own download selection, apart from the home screen's.
        DownloadListSelection selection;
        // The cards of the items' downloads, and their list.
        std::shared_ptr<DownloadListController> cardList;
        std::shared_ptr<DownloadListItemModel> cardModel;
        // The post view that replaces the body.
        std::shared_ptr<TikTokPostDetailModel> post;
        DownloadFeedback feedback;
        // Local date and time of a scheduled start.
        QString (*formatDateTime)(Instant) = nullptr;
        std::shared_ptr<PlaylistExecutionDetailCommands> commands;
    };

    PlaylistExecutionDetailDialogModel(QString executionId, Deps deps);
    ~PlaylistExecutionDetailDialogModel() override;

    QString executionId() const { return m_executionId; }
    bool found() const { return m_execution.has_value(); }
    const std::optional<PlaylistExecutionSession>& execution() const { return m_execution; }
    QString title() const;
    bool fixedCollection() const;
    QString platform() const;
    QString headerLine() const;
    bool headerLineWarns() const;
    bool offersRetry() const { return m_offersRetry && !m_organizationRetry; }
    bool organizationRetry() const { return m_organizationRetry; }
    bool bannerOffersRetry() const { return m_offersRetry; }
    bool bannerOffersChangeDestination() const { return m_execution && m_execution->createFolder; }
    QString plannedFolder() const;
    ItemsState itemsState() const { return m_itemsState; }
    // "loading", "error", "failure" or "items".
    QString itemsStateName() const;
    QString itemsMessage() const { return m_itemsMessage; }
    PlaylistExecutionItemRowsModel* items() const { return m_rows.get(); }
    DownloadListController* cards() const { return m_deps.cardList.get(); }
    int shownPage() const { return m_shownPage; }
    int pageCount() const { return m_pageCount; }
    int pageSize() const { return m_pageSize; }
    // The page sizes as menu entries named by their size.
    QList<CardMenuItem> pageSizeMenu() const;
    bool someSelected() const { return m_selectAllState > 0; }
    int selectAllState() const { return m_selectAllState; } // 0 none, 1 some, 2 all
    bool pageHasItems() const { return !m_pageItems.isEmpty(); }
    bool deletionOffered() const { return m_deletionOffered; }
    bool busy() const { return m_busy; }
    bool postOpen() const { return m_openPostId.has_value(); }
    TikTokPostDetailModel* post() const { return m_deps.post.get(); }
    const QList<PlaylistExecutionItem>& pageItems() const { return m_pageItems; }
    const QSet<QString>& selectedItemKeys() const { return m_selectedItemKeys; }
    const QSet<QString>& pendingDeletionKeys() const { return m_pendingDeletionKeys; }
    // The page asked for, kept when it lies beyond the last one.
    int requestedPage() const { return m_page; }

    // Reads the downloads state and the staged deletions again.
    void refresh();
    // The download has a card on the shown page.
    bool showsDownload(qint64 id) const { return m_seenDownloadItems.contains(id); }

    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void setPageSize(int size);
    Q_INVOKABLE void toggleItemSelection(const QString& key, bool selected);
    Q_INVOKABLE void togglePageSelection();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void deleteSelected(QObject* view);
    Q_INVOKABLE QList<korvel::CardMenuItem> actionsMenu() const;
    Q_INVOKABLE void runAction(const QString& name, QObject* view);
    Q_INVOKABLE void retry(QObject* view);
    Q_INVOKABLE void retryItem(const QString& key, QObject* view);
    Q_INVOKABLE void changeDestination(QObject* view);
    // Opens a TikTok post of the shown items in place of the body.
    void openPost(const QString& postId);
    Q_INVOKABLE void closePost();

    QCoro::Task<> deleteSelectedItems(View view);

Q_SIGNALS:
    void changed();
    // Another page or page size: the list goes back to its top.
    void pageReset();

private:
    void onSessionsChanged();
    void watchPage();
    void rebuild();
    void scheduleClose();
    void publishSelection(const QSet<qint64>& ids, bool add);
    void removeAcceptedOutputs(const QString& key, const QSet<qint64>& deleted);
    void followCardDeletions(const QHash<qint64, DownloadEntity>& byId);
    bool isItemSelected(const PlaylistExecutionItem& item) const;
    bool hasDeletableSelection(const PlaylistExecutionItem& item, const QSet<qint64>& deletable,
                               const QHash<qint64, DownloadEntity>& known) const;
    QList<DownloadEntity> visibleDownloadsOf(const PlaylistExecutionItem& item,
                                             const QHash<qint64, DownloadEntity>& byId) const;

    QString m_executionId;
    Deps m_deps;
    std::unique_ptr<PlaylistExecutionItemRowsModel> m_rows;
    std::optional<PlaylistExecutionSession> m_execution;
    bool m_sessionsKnown = false;
    bool m_closeScheduled = false;
    int m_page = 0;
    int m_pageSize;
    int m_shownPage = 0;
    int m_pageCount = 1;
    std::shared_ptr<PlaylistExecutionPageView> m_pageWatch;
    QMetaObject::Connection m_pageConnection;
    QList<PlaylistExecutionItem> m_pageItems;
    ItemsState m_itemsState = ItemsState::loading;
    QString m_itemsMessage;
    QSet<QString> m_selectedItemKeys;
    QSet<QString> m_pendingDeletionKeys;
    std::optional<QString> m_openPostId;
    bool m_offersRetry = false;
    bool m_organizationRetry = false;
    bool m_canPlay = false;
    bool m_canOpenFolder = false;
    bool m_deletionOffered = false;
    int m_selectAllState = 0;
    bool m_busy = false;
    // The shown items' downloads as last seen, to tell a card's deletion.
    QHash<qint64, QString> m_seenDownloadItems;
};

// Shows the dialog over the window of `view` until it closes.
QCoro::Task<> showPlaylistExecutionDetailDialog(QPointer<QObject> view,
                                                DialogModelPtr<PlaylistExecutionDetailDialogModel> model);

} // namespace korvel
