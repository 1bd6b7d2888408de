#pragma once

#include "features/download_list/domain/download_list_geometry.h"
#include "features/download_list/domain/group_grid_menus.h"
#include "features/download_list/domain/grouped_card_open_action.h"
#include "features/download_list/presentation/card_menu_item.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_list_selection.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/download_row_dialogs.h"
#include "features/download_list/presentation/execution_actions.h"
#include "features/download_list/presentation/execution_sign_in.h"
#include "features/download_list/presentation/group_commands.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// What the downloads list's QML asks of C++: the rows, the keyboard focus,
// the batch selection, and every press on a row, sent to the shared commands.
class DownloadListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the host of the list")
    Q_PROPERTY(korvel::DownloadListItemModel* model READ model CONSTANT)
    Q_PROPERTY(QString focusedIdentity READ focusedIdentity NOTIFY focusChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY focusChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    Q_PROPERTY(int thumbnailWidth READ thumbnailWidth CONSTANT)
    Q_PROPERTY(int thumbnailHeight READ thumbnailHeight CONSTANT)
    Q_PROPERTY(int rowMinHeight READ rowMinHeight CONSTANT)
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)
    Q_PROPERTY(int listCornerRadius READ listCornerRadius CONSTANT)
    Q_PROPERTY(bool opensPlaylists MEMBER m_opensPlaylists NOTIFY openersChanged)
    Q_PROPERTY(bool opensExecutions MEMBER m_opensExecutions NOTIFY openersChanged)
    // Whether the host carries out the actions of an execution's menu.
    Q_PROPERTY(bool runsExecutionActions READ runsExecutionActions CONSTANT)
    Q_PROPERTY(int actionButtonSize READ actionButtonSize CONSTANT)
    // Whether an item execution's row may offer to sign in and retry.
    Q_PROPERTY(bool offersSignIn READ offersSignIn CONSTANT)
    Q_PROPERTY(QStringList signingInIds READ signingInIds NOTIFY signInChanged)

public:
    struct Deps {
        std::shared_ptr<DownloadListItemModel> model;
        // Shared with the host's batch bar; every list of a host shares the one.
        DownloadListSelection selection;
        std::shared_ptr<DownloadCommands> commands;
        std::shared_ptr<DownloadDeletionService> deletion;
        std::shared_ptr<DownloadOpener> opener;
        std::function<void()> cancelExtraction;
        // Grouped cards run their commands over every member through these.
        std::shared_ptr<GroupCommands> groups;
        // The host's TikTok post view; without it a post opens like any group.
        std::function<void(const GroupedItem&)> openTikTokPost;
        // An execution's actions; without them no execution control is offered.
        std::shared_ptr<ExecutionActions> executionActions;
        // Sign-in and retry of item executions; none offers no sign-in.
        std::shared_ptr<ExecutionSignIn> signIn;
        // The stall line's keep-waiting choice; none offers it nowhere.
        std::function<void(qint64 id)> keepWaitingOnStall;
        // The note, playlist and schedule actions; without their dialogs they do nothing.
        std::optional<DownloadRowDialogs> rowDialogs;
        bool deviceTransferAvailable = false;
        Brand brand = Brand::korvel;
    };

    explicit DownloadListController(Deps deps, QObject* parent = nullptr);

    DownloadListItemModel* model() const { return m_deps.model.get(); }
    QString focusedIdentity() const { return m_focused.value_or(QString()); }
    int focusedIndex() const { return m_focusedIndex.value_or(-1); }
    int selectionCount() const { return int(m_deps.selection.ids().size()); }
    QSet<qint64> selection() const;
    int thumbnailWidth() const { return m_geometry.thumbnailWidth; }
    int thumbnailHeight() const { return m_geometry.thumbnailHeight; }
    int rowMinHeight() const { return m_geometry.rowMinHeight; }
    int titleSize() const { return m_geometry.titleSize; }
    int listCornerRadius() const { return m_geometry.listCornerRadius; }
    int actionButtonSize() const { return m_geometry.actionButtonSize; }
    bool runsExecutionActions() const { return bool(m_deps.executionActions); }
    bool offersSignIn() const { return bool(m_deps.signIn); }
    QStringList signingInIds() const { return m_deps.signIn ? m_deps.signIn->signingInIds() : QStringList(); }
    // Replaces the selection with a new set.
    void setSelection(const QSet<qint64>& ids);
    Q_INVOKABLE bool isSelected(qint64 id) const { return m_deps.selection.ids().contains(id); }
    Q_INVOKABLE void toggleSelection(int row);
    Q_INVOKABLE void focusRow(int row);
    // Keeps the focus on its item when rows move; drops it when the item left.
    Q_INVOKABLE void reconcileFocus();
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat, QObject* view);

    Q_INVOKABLE void tap(int row, QObject* view);
    Q_INVOKABLE void primary(int row, QObject* view);
    Q_INVOKABLE void openFolder(int row, QObject* view);
    Q_INVOKABLE void openFromThumbnail(int row, QObject* view);
    Q_INVOKABLE void cancelRow(int row);
    // The stall line under a row: restart the stalled download, or keep waiting.
    Q_INVOKABLE void restartStalled(int row, QObject* view);
    Q_INVOKABLE void keepWaiting(int row);
    Q_INVOKABLE QList<korvel::CardMenuItem> menu(int row) const;
    Q_INVOKABLE void runMenuEntry(int row, const QString& kind, const QString& name, QObject* view);
    // The grid card's flat menu of a single download.
    Q_INVOKABLE QList<korvel::CardMenuItem> gridMenu(int row) const;

    // Grouped cards and execution rows. A tap opens in place: a TikTok post
    // or a playlist in the host, else the first member in the right panel
    // with the group's play queue; view-all opens the group full screen.
    Q_INVOKABLE void openGroup(int row, QObject* view);
    Q_INVOKABLE void viewAll(int row, QObject* view);
    Q_INVOKABLE void groupPrimary(int row, QObject* view);
    Q_INVOKABLE void groupOpenFolder(int row, QObject* view);
    // The grouped image card's menu (list) or the group grid card's (grid).
    Q_INVOKABLE QList<korvel::CardMenuItem> cardMenu(int row, bool grid) const;
    Q_INVOKABLE void runCardMenuEntry(int row, const QString& name, bool grid, QObject* view);
    Q_INVOKABLE void executionAction(int row, const QString& name, QObject* view);
    // Whether the list shows the execution with a failure that signing in resolves.
    bool offersSignInFor(const QString& executionId) const;
    // Retries the failed downloads of the execution the list shows.
    QCoro::Task<> retryExecution(QPointer<QObject> view, QString executionId);
    Q_INVOKABLE void signInAndRetry(int row, QObject* view);

Q_SIGNALS:
    void focusChanged();
    void selectionChanged();
    void openersChanged();
    void signInChanged();
    void openPlaylistRequested(const QString& key);
    void openExecutionRequested(const QString& executionId);

private:
    void setFocus(std::optional<QString> identity, std::optional<int> index);
    void runAction(const DownloadEntity& download, DownloadContextMenuAction action, QObject* view);
    // The row card's grouped menu or the grid card's flat one, of a single download.
    using MenuBuilder = QList<DownloadMenuEntry> (*)(const DownloadEntity&, const DownloadEntity&,
                                                     const DownloadMenuContext&);
    QList<CardMenuItem> singleMenu(int row, MenuBuilder build) const;
    std::optional<GroupedItem> groupAt(int row) const;
    GroupedCardOpenAction openActionFor(const GroupedItem& group) const;
    const PlaylistExecutionListItem* executionAt(int row) const;
    // The failed members a group's or an execution's tile counts.
    int gridFailedCount(int row) const;
    const PlaylistExecutionListItem* executionById(const QString& executionId) const;
    void openExecutionAt(int row);

    Deps m_deps;
    DownloadListRowGeometry m_geometry;
    std::optional<QString> m_focused;
    std::optional<int> m_focusedIndex;
    bool m_opensPlaylists = false;
    bool m_opensExecutions = false;
};

} // namespace korvel
