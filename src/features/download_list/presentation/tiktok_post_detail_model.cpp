/*
 * Backs the detail view of one open TikTok post: its ordered files, texts, menu and select-all
 * state. `show`, `close` and `refresh` all lead to `setOutputs`, which feeds the list model, asks
 * for missing thumbnails and signals the change. The texts and the menu are worked out from the
 * ordered downloads when asked for, and the selection stays in the shared list controller.
 * Commands go out through the ports in `Deps`.
 */
#include "features/download_list/presentation/tiktok_post_detail_model.h"

#include "core/utils/required_port.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/domain/tiktok_post_detail.h"
#include "features/download_model/domain/services/output_metadata_policy.h"

#include <algorithm>

namespace korvel {

namespace {

// The label is translated when the menu is built, not kept from an earlier language.
TikTokPostMenuEntry entry(const char* name, const char* icon, const char* labelKey, bool enabled) {
    return {.name = QString::fromLatin1(name),
            .icon = QString::fromLatin1(icon),
            .label = AppLocalizations::tr(QLatin1String(labelKey)),
            .enabled = enabled};
}

} // namespace

TikTokPostDetailModel::TikTokPostDetailModel(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {
    requiredPort(m_deps.target, "TikTokPostDetailModel", "DownloadCommandTarget");
    // The selection belongs to the controller, so its changes are passed on for `selectAllState`
    // to be read again.
    connect(m_deps.list.get(), &DownloadListController::selectionChanged, this,
            &TikTokPostDetailModel::selectionChanged);
}

void TikTokPostDetailModel::show(const GroupedItem& post, const QString& backLabel) {
    // Set before `setOutputs`, which updates the post's downloads and asks for thumbnails only
    // when a post is open.
    m_post = post;
    m_backLabel = backLabel;
    // Ids selected in another view or post must not carry over into this one.
    m_deps.list->setSelection({});
    setOutputs(post.downloads);
}

void TikTokPostDetailModel::close() {
    if (!m_post)
        return;
    // Cleared first, so that `setOutputs` does not take its early return and `changed` goes out
    // even when the post had no files.
    m_post.reset();
    m_deps.list->setSelection({});
    setOutputs({});
}

void TikTokPostDetailModel::refresh(const DownloadRecords& allDownloads) {
    // The post's downloads are looked up again among the current records; with no post open there
    // is nothing to follow.
    if (m_post)
        setOutputs(DownloadListHelpers::resolveGroupedActionDownloads(*m_post, allDownloads));
}

void TikTokPostDetailModel::setOutputs(QList<DownloadEntity> downloads) {
    // The ordered copy has to be made before the list is moved into the post.
    QList<DownloadEntity> ordered = orderTikTokPostDownloads(downloads);
    if (m_post)
        m_post->downloads = std::move(downloads);
    // A refresh that changes none of the post's files leaves the model alone and sends no signals.
    if (ordered == m_ordered && m_post)
        return;
    m_ordered = std::move(ordered);
    DownloadListAssemblyInput input;
    input.downloads = m_ordered;
    QList<DownloadListItem> items;
    for (const DownloadEntity& d : m_ordered)
        items << SingleItem{d};
    input.items = items;
    const DownloadsState& state = m_deps.target->state();
    m_deps.model->setInput(input, state.waitingForSlotIds, state.fileMissingIds);
    if (m_post && m_deps.backfill)
        m_deps.backfill->update(m_post->downloads, this);
    Q_EMIT changed();
    // Select-all depends on the post's ids as well as the selection, so new files can change it
    // while the selection stays the same.
    Q_EMIT selectionChanged();
}

QString TikTokPostDetailModel::title() const {
    return m_post ? TikTokPostDetail::title(*m_post, m_ordered) : QString();
}

QString TikTokPostDetailModel::description() const { return TikTokPostDetail::description(m_ordered); }

QString TikTokPostDetailModel::backLabel() const {
    // An empty label falls back to the history tab's name.
    return m_backLabel.isEmpty() ? AppLocalizations::tr(QStringLiteral("home.downloads.historyTab")) : m_backLabel;
}

QString TikTokPostDetailModel::fileCountText() const {
    const qint64 count = m_ordered.size();
    return AppLocalizations::trPlural(QStringLiteral("tiktokDownload.filesFromSelectionCount"), count,
                                      {{QStringLiteral("count"), QString::number(count)}});
}

bool TikTokPostDetailModel::canOpenFolder() const { return TikTokPostDetail::folderTarget(m_ordered).has_value(); }

QSet<qint64> TikTokPostDetailModel::postIds() const {
    QSet<qint64> ids;
    for (const DownloadEntity& d : m_ordered)
        ids.insert(d.id);
    // A set, because select-all compares it with the selection, where order has no meaning.
    return ids;
}

int TikTokPostDetailModel::selectAllState() const {
    return int(TikTokPostDetail::selectAllState(postIds(), m_deps.list->selection()));
}

void TikTokPostDetailModel::back() {
    if (!m_deps.onBack)
        return;
    // Only the selection is cleared here; the post stays open until `close` is called.
    m_deps.list->setSelection({});
    m_deps.onBack();
}

QList<TikTokPostMenuEntry> TikTokPostDetailModel::menu() const {
    QList<TikTokPostMenuEntry> entries{
        entry("copyUrl", "link", "downloads.copyUrl", !TikTokPostDetail::sourceUrl(m_ordered).isEmpty()),
        entry("openFolder", "folder_open", "notification.openFolder", canOpenFolder())};
    // Retry is listed only when something failed, while the two entries above stay in the menu and
    // are merely disabled.
    const bool anyFailed = std::any_of(m_ordered.cbegin(), m_ordered.cend(),
                                       [](const DownloadEntity& d) { return d.status == DownloadStatus::failed; });
    if (anyFailed)
        entries << entry("retryFailed", "refresh", "downloads.retryFailed", true);
    return entries;
}

void TikTokPostDetailModel::runMenuEntry(const QString& name, QObject* view) {
    // The names are those `menu` writes, so both must change together; an unknown name does
    // nothing.
    if (name == QLatin1String("copyUrl")) {
        // Read again rather than taken from the menu, since the files may have changed while it
        // was open.
        const QString url = TikTokPostDetail::sourceUrl(m_ordered);
        if (!url.isEmpty())
            m_deps.commands->copyLink(view, url);
    } else if (name == QLatin1String("openFolder")) {
        openFolder(view);
    } else if (name == QLatin1String("retryFailed")) {
        detach(retryFailed(view), this);
    }
}

void TikTokPostDetailModel::openFolder(QObject* view) {
    if (const auto target = TikTokPostDetail::folderTarget(m_ordered))
        detach(m_deps.opener->openFileLocation(view, *target), this);
}

// The view is held by a `QPointer`, which becomes null if the view is destroyed while the retry is
// awaited.
QCoro::Task<> TikTokPostDetailModel::retryFailed(QPointer<QObject> view) {
    QList<qint64> ids;
    for (const DownloadEntity& d : m_ordered) {
        if (d.status == DownloadStatus::failed)
            ids << d.id;
    }
    if (ids.isEmpty())
        co_return;
    // Local copies taken before the await, so that nothing after it reads this model's members.
    const auto target = m_deps.target;
    const DownloadFeedback feedback = m_deps.feedback;
    auto retrying = target->bulkRetryAcceptedIds(ids);
    const QSet<qint64> accepted = co_await std::move(retrying);
    // With 5 failed files and 3 accepted, 2 were refused and the warning gets both counts. When
    // all are accepted, nothing is shown.
    const int refused = int(ids.size() - accepted.size());
    if (refused > 0)
        feedback.show(view, AppSnackBar::Warning, DownloadFeedback::partialFailure(int(accepted.size()), refused));
}

void TikTokPostDetailModel::toggleSelectAll() {
    m_deps.list->setSelection(TikTokPostDetail::toggledSelection(postIds(), m_deps.list->selection()));
}

} // namespace korvel
