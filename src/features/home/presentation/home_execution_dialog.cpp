/*
 * Builds the model of the execution detail dialog from what the home screen lends and passes it to
 * the shared playlist dialog. The cards and the open post get separate controllers and item
 * models, but both work over one selection created for this dialog. Callbacks made before the
 * model exists reach it through a shared QPointer that is filled right after construction. Changes
 * of the downloads state, the pending deletions and the right panel are connected to the model,
 * which refreshes or dismisses itself.
 */
#include "features/home/presentation/home_execution_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/tiktok_post_detail_model.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/home_execution_detail_commands.h"
#include "features/home/presentation/home_execution_detail_downloads.h"
#include "features/playlists/presentation/playlist_execution_detail_dialog.h"
#include "features/shell/presentation/right_panel_notifier.h"

namespace korvel {

namespace {

using DetailModel = PlaylistExecutionDetailDialogModel;

QString executionDialogDateTime(Instant at)
{
    // Built on each call, so the text follows the default locale set at the time a date is
    // formatted.
    const Formatters formatters(
        QLocale(), [](const QString& key, const QMap<QString, QString>&) { return AppLocalizations::tr(key); }, nullptr);
    return formatters.formatDateTime(toLocalDateTime(at));
}

// The cards' own list: the manager's commands over the dialog's selection.
DownloadListController::Deps executionCardList(const HomeExecutionDialogSources& sources,
                                               std::shared_ptr<BatchSelectionNotifier> selection)
{
    // Starts from a copy of the manager's dependencies and replaces the model and selection, so
    // picking cards here leaves the home list's own selection alone.
    DownloadListController::Deps cards = sources.list;
    cards.model = std::make_shared<DownloadListItemModel>(
        sources.stores.progress(), sources.list.brand);
    cards.selection = DownloadListSelection::over(std::move(selection));
    return cards;
}

DetailModel::Deps executionDialogDeps(const HomeExecutionDialogSources& sources,
                                      std::shared_ptr<BatchSelectionNotifier> selection,
                                      std::shared_ptr<QPointer<DetailModel>> shown)
{
    DetailModel::Deps deps{.feedback = sources.feedback};
    deps.sessions = sources.stores.sessions();
    deps.itemRemoval = sources.stores.repository();
    deps.pages = sources.stores.pages;
    deps.downloads = std::make_shared<HomeExecutionDetailDownloads>(sources.downloads, sources.deletion);
    deps.selection = DownloadListSelection::over(selection);
    DownloadListController::Deps cards = executionCardList(sources, selection);
    // `shown` is still empty while these dependencies are built, because the model takes them in
    // its constructor. It is read only when a card is opened, and it turns null again once the
    // model is destroyed, so a late call does nothing.
    cards.openTikTokPost = [shown](const GroupedItem& post) {
        if (*shown)
            (*shown)->openPost(post.groupId);
    };
    deps.cardModel = cards.model;
    deps.cardList = std::make_shared<DownloadListController>(cards);

    // A second call gives the post its own item model, separate from the cards', over the same
    // selection object.
    DownloadListController::Deps postCards = executionCardList(sources, selection);
    // Drops any handler copied from the manager's list, which would otherwise answer for a card
    // inside the post.
    postCards.openTikTokPost = {};
    TikTokPostDetailModel::Deps post{.feedback = sources.feedback};
    post.list = std::make_shared<DownloadListController>(postCards);
    post.model = postCards.model;
    post.target = sources.list.commands->target();
    post.commands = sources.list.commands;
    post.opener = sources.list.opener;
    post.onBack = [shown] {
        if (*shown)
            (*shown)->closePost();
    };
    deps.post = std::make_shared<TikTokPostDetailModel>(post);
    deps.formatDateTime = &executionDialogDateTime;

    deps.commands = std::make_shared<HomeExecutionDetailCommands>(sources.opener, sources.control);
    return deps;
}

// Takes both arguments by value so that they live in the coroutine frame; the caller returns this
// task without awaiting it, and references to its locals would dangle.
QCoro::Task<> runExecutionDialogModel(QPointer<QObject> view, DialogModelPtr<DetailModel> model)
{
    auto showing = showPlaylistExecutionDetailDialog(std::move(view), std::move(model));
    co_await std::move(showing);
}

} // namespace

QCoro::Task<> runHomeExecutionDialog(QPointer<QObject> view, QString executionId, HomeExecutionDialogSources sources)
{
    auto selection = std::make_shared<BatchSelectionNotifier>();
    auto shown = std::make_shared<QPointer<DetailModel>>();
    DialogModelPtr<DetailModel> model(
        new DetailModel(executionId, executionDialogDeps(sources, selection, shown)));
    *shown = model.get();
    // The model is the receiver, so Qt removes these connections when it is destroyed.
    QObject::connect(sources.downloads.get(), &StateNotifierBase::stateChanged, model.get(), &DetailModel::refresh);
    QObject::connect(sources.deletion.get(), &DownloadDeletionService::pendingIdsChanged, model.get(),
                     &DetailModel::refresh);
    // The right panel may be null; the dialog then gets no dismissal from this side.
    if (sources.rightPanel) {
        DetailModel* dialog = model.get();
        QObject::connect(sources.rightPanel.get(), &RightPanelNotifier::changed, dialog,
                         [dialog](const std::shared_ptr<const RightPanelState>&,
                                  const std::shared_ptr<const RightPanelState>& next) {
                             // All conditions must hold: with the dialog showing downloads 3 and
                             // 5, a panel that moves to the details of 7 leaves it open, while one
                             // that moves to 5 dismisses it.
                             if (next && next->mode == RightPanelMode::detail && next->download
                                 && dialog->showsDownload(next->download->id))
                                 dialog->dismiss();
                         });
    }
    return runExecutionDialogModel(std::move(view), std::move(model));
}

} // namespace korvel
