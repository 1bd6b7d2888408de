#include "features/download_list/presentation/download_list_controller.h"

#include "core/utils/async/detach.h"
#include "features/download_list/domain/download_list_keys.h"
#include "features/download_list/domain/download_menu_model.h"

#include <QVariantMap>

namespace korvel {

namespace {

QVariantList toVariant(const QList<DownloadMenuEntry>& entries) {
    QVariantList list;
    for (const DownloadMenuEntry& e : entries) {
        static const char* const kinds[] = {"action",         "group",    "divider",       "priority",
                                            "priorityChoice", "playlist", "playlistAction"};
        static const char* const roles[] = {"muted", "danger", "accent"};
        list.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(e.kind)])},
                                {QStringLiteral("key"), e.key},
                                {QStringLiteral("name"), e.name},
                                {QStringLiteral("label"), e.label},
                                {QStringLiteral("icon"), e.icon},
                                {QStringLiteral("iconRole"), QString::fromLatin1(roles[int(e.iconRole)])},
                                {QStringLiteral("destructive"), e.destructive},
                                {QStringLiteral("checked"), e.checked},
                                {QStringLiteral("children"), toVariant(e.children)}});
    }
    return list;
}

DownloadListKey keyOf(int key) {
    switch (key) {
    case Qt::Key_Escape: return DownloadListKey::escape;
    case Qt::Key_Down:
    case Qt::Key_J: return DownloadListKey::down;
    case Qt::Key_Up:
    case Qt::Key_K: return DownloadListKey::up;
    case Qt::Key_Return: return DownloadListKey::enter;
    case Qt::Key_Space: return DownloadListKey::space;
    default: return DownloadListKey::other;
    }
}

} // namespace

DownloadListController::DownloadListController(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_geometry(DownloadListRowGeometry::of(m_deps.brand, false)) {
    connect(m_deps.model.get(), &QAbstractItemModel::rowsInserted, this, &DownloadListController::reconcileFocus);
    connect(m_deps.model.get(), &QAbstractItemModel::rowsRemoved, this, &DownloadListController::reconcileFocus);
    connect(m_deps.model.get(), &QAbstractItemModel::layoutChanged, this, &DownloadListController::reconcileFocus);
}

void DownloadListController::setFocus(std::optional<QString> identity, std::optional<int> index) {
    if (m_focused == identity && m_focusedIndex == index)
        return;
    m_focused = std::move(identity);
    m_focusedIndex = index;
    Q_EMIT focusChanged();
}

void DownloadListController::focusRow(int row) {
    const QString identity = m_deps.model->identityAt(row);
    if (!identity.isEmpty())
        setFocus(identity, row);
}

void DownloadListController::reconcileFocus() {
    if (!m_focused)
        return;
    const int position = m_deps.model->indexOfIdentity(*m_focused);
    if (position < 0)
        setFocus(std::nullopt, std::nullopt);
    else
        setFocus(m_focused, position);
}

void DownloadListController::deselect(const QSet<qint64>& ids) {
    QSet<qint64> next = m_selection;
    for (const qint64 id : ids)
        next.remove(id);
    if (next.size() == m_selection.size())
        return;
    m_selection = std::move(next);
    Q_EMIT selectionChanged();
}

void DownloadListController::toggleSelection(int row) {
    const auto download = m_deps.model->downloadAt(row);
    if (!download)
        return;
    QSet<qint64> next = m_selection;
    if (!next.remove(download->id))
        next.insert(download->id);
    m_selection = std::move(next);
    Q_EMIT selectionChanged();
}

bool DownloadListController::handleKey(int key, bool autoRepeat, QObject* view) {
    if (autoRepeat)
        return false;
    const DownloadListKeyDecision decision =
        DownloadListKeys::decide(keyOf(key), m_deps.model->items(), m_focused, !m_selection.isEmpty(),
                                 m_opensExecutions, m_opensPlaylists);
    using Kind = DownloadListKeyDecision::Kind;
    switch (decision.kind) {
    case Kind::ignored: return false;
    case Kind::clearSelection:
        m_selection = {};
        Q_EMIT selectionChanged();
        return true;
    case Kind::clearFocus: setFocus(std::nullopt, std::nullopt); return true;
    case Kind::focusIndex: focusRow(decision.index); return true;
    case Kind::openExecution: Q_EMIT openExecutionRequested(decision.key); return true;
    case Kind::openPlaylist: Q_EMIT openPlaylistRequested(decision.key); return true;
    case Kind::toggleSelection: toggleSelection(m_focusedIndex.value_or(-1)); return true;
    case Kind::openDownload:
        Q_UNUSED(view);
        m_deps.opener->showRow(*decision.download);
        return true;
    }
    return false;
}

void DownloadListController::tap(int row, QObject* view) {
    const auto download = m_deps.model->downloadAt(row);
    if (!download)
        return;
    if (!m_selection.isEmpty()) {
        toggleSelection(row);
        return;
    }
    detach(m_deps.opener->openRow(view, *download, m_deps.model->fileMissing(download->id)), this);
}

void DownloadListController::primary(int row, QObject* view) {
    const auto download = m_deps.model->downloadAt(row);
    if (!download)
        return;
    const bool missing = m_deps.model->fileMissing(download->id);
    DownloadRowContext context;
    context.brand = m_deps.brand;
    context.fileMissing = missing;
    context.waitingForSlot = m_deps.model->waitingForSlot(download->id);
    const DownloadRowView v =
        DownloadRowPresenter::present(*download, context, DownloadListPalette::of(m_deps.brand, false));
    DownloadCommands& commands = *m_deps.commands;
    switch (v.primaryAction) {
    case RowPrimaryAction::pause: detach(commands.pause(view, download->id), this); break;
    case RowPrimaryAction::retry: detach(commands.retry(view, download->id), this); break;
    case RowPrimaryAction::resume: detach(commands.resume(view, download->id), this); break;
    case RowPrimaryAction::start: detach(commands.startNow(view, download->id), this); break;
    case RowPrimaryAction::cancel: detach(commands.cancel(view, download->id), this); break;
    case RowPrimaryAction::delete_: detach(m_deps.deletion->deleteOne(view, *download), this); break;
    case RowPrimaryAction::recoverMissing: detach(commands.recoverMissingFile(view, *download), this); break;
    case RowPrimaryAction::signIn:
    case RowPrimaryAction::openBrowser: detach(commands.openInBrowser(view, *download, missing), this); break;
    case RowPrimaryAction::none: break;
    }
}

void DownloadListController::openFolder(int row, QObject* view) {
    if (const auto download = m_deps.model->downloadAt(row))
        detach(m_deps.opener->openFileLocation(view, *download), this);
}

void DownloadListController::openFromThumbnail(int row, QObject* view) {
    if (const auto download = m_deps.model->downloadAt(row))
        detach(m_deps.opener->openPlayer(view, *download), this);
}

void DownloadListController::cancelRow(int row) {
    const QList<DownloadListItem>& items = m_deps.model->items();
    if (row < 0 || row >= items.size())
        return;
    if (const auto* session = std::get_if<PlaylistSessionItem>(&items[row])) {
        if (const auto target = m_deps.commands->target())
            target->endPlaylistSession(session->session.id);
    } else if (std::holds_alternative<ExtractionProvisionalItem>(items[row]) && m_deps.cancelExtraction) {
        m_deps.cancelExtraction();
    }
}

QVariantList DownloadListController::menu(int row) const {
    const auto download = m_deps.model->downloadAt(row);
    if (!download || !std::holds_alternative<SingleItem>(m_deps.model->items()[row]))
        return {};
    DownloadMenuContext context;
    context.deviceTransferAvailable = m_deps.deviceTransferAvailable;
    context.fileMissing = m_deps.model->fileMissing(download->id);
    const bool waiting = m_deps.model->waitingForSlot(download->id);
    const DownloadEntity shown = DownloadListHelpers::displayedDownload(*download, waiting);
    context.waitsForSlot = shown.status != download->status;
    return toVariant(DownloadMenuModel::build(*download, shown, context));
}

void DownloadListController::runMenuEntry(int row, const QString& kind, const QString& name, QObject* view) {
    const auto download = m_deps.model->downloadAt(row);
    if (!download)
        return;
    if (kind == QStringLiteral("priorityChoice")) {
        const DownloadPriority priority = name == QStringLiteral("high")  ? DownloadPriority::high
                                          : name == QStringLiteral("low") ? DownloadPriority::low
                                                                          : DownloadPriority::normal;
        detach(m_deps.commands->setPriority(view, download->id, priority), this);
        return;
    }
    for (int a = 0; a <= int(DownloadContextMenuAction::addToPlaylist); ++a) {
        if (toString(DownloadContextMenuAction(a)) == name) {
            runAction(*download, DownloadContextMenuAction(a), view);
            return;
        }
    }
}

void DownloadListController::runAction(const DownloadEntity& d, DownloadContextMenuAction action, QObject* view) {
    using A = DownloadContextMenuAction;
    DownloadCommands& commands = *m_deps.commands;
    DownloadOpener& opener = *m_deps.opener;
    switch (action) {
    case A::openFile:
    case A::watchNow: detach(opener.openPlayer(view, d), this); break;
    case A::showInFolder: detach(opener.openFileLocation(view, d), this); break;
    case A::shareFile: opener.share(view, d); break;
    case A::pause: detach(commands.pause(view, d.id), this); break;
    case A::resume: detach(commands.resume(view, d.id), this); break;
    case A::stopAndSave: detach(commands.stopAndSave(view, d.id), this); break;
    case A::startNow: detach(commands.startNow(view, d.id), this); break;
    case A::cancel: detach(commands.cancel(view, d.id), this); break;
    case A::retry: detach(commands.retry(view, d.id), this); break;
    case A::copyUrl: commands.copyUrl(view, d); break;
    case A::openInBrowser:
        detach(commands.openInBrowser(view, d, m_deps.model->fileMissing(d.id)), this);
        break;
    case A::playNext: opener.playNext(view, d); break;
    case A::addToQueue: opener.addToQueue(view, d); break;
    case A::copyFilePath: commands.copyFilePath(view, d); break;
    case A::deleteDownload: detach(m_deps.deletion->deleteOne(view, d), this); break;
    case A::redownload: detach(commands.recoverMissingFile(view, d), this); break;
    case A::convert: detach(opener.launchStudioTool(view, d, StudioToolId::convert), this); break;
    case A::sendToDevice:
    case A::editNote:
    case A::reportError:
    case A::addToPlaylist: break;
    }
}

} // namespace korvel
