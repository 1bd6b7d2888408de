#include "features/download_list/domain/group_grid_menus.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/enum_names.h"
#include "features/download_list/domain/execution_row.h"

namespace korvel {

namespace {

using Entry = DownloadMenuEntry;

Entry action(const QString& name, const QString& icon, const QString& label, bool danger = false) {
    Entry entry;
    entry.name = name;
    entry.key = name;
    entry.icon = icon;
    entry.label = label;
    entry.destructive = danger;
    entry.iconRole = danger ? Entry::IconRole::danger : Entry::IconRole::muted;
    return entry;
}

Entry divider() {
    Entry entry;
    entry.kind = Entry::Kind::divider;
    entry.key = QStringLiteral("divider");
    return entry;
}

Entry executionEntry(PlaylistExecutionAction value, const char* icon, const QString& label,
                     bool danger = false) {
    return action(toString(value), QLatin1String(icon), label, danger);
}

QString tr(const char* key) {
    return AppLocalizations::tr(QLatin1String(key));
}

QString menuLabel(const char* name) {
    return AppLocalizations::contextMenuLabel(QLatin1String(name));
}

} // namespace

constexpr EnumNameTable<PlaylistExecutionAction, 10> kExecutionActionNames{
    {"pause", "resume", "retryFailed", "play", "openFolder", "copyUrl", "openInBrowser", "cancel",
     "removeRecord", "deleteFilesAndRecord"}};

QString toString(PlaylistExecutionAction action) {
    return enumName(kExecutionActionNames, action);
}

std::optional<PlaylistExecutionAction> playlistExecutionActionFromString(const QString& name) {
    return enumFromName(kExecutionActionNames, name);
}

namespace GroupGridMenus {

QList<DownloadMenuEntry> groupedCardMenu(bool allCompleted, bool anyFileMissing, bool allImages) {
    QList<Entry> entries;
    if (allCompleted && !anyFileMissing) {
        entries << (allImages ? action(QStringLiteral("open"), QStringLiteral("photo_library"), menuLabel("viewImages"))
                              : action(QStringLiteral("open"), QStringLiteral("play_arrow"), tr("player.play")))
                << action(QStringLiteral("folder"), QStringLiteral("folder_open"), menuLabel("showInFolder"))
                << divider();
    }
    entries << action(QStringLiteral("copyUrl"), QStringLiteral("content_copy"), menuLabel("copyUrl")) << divider()
            << action(QStringLiteral("delete"), QStringLiteral("delete_outline"), menuLabel("deleteAll"), true);
    return entries;
}

QList<DownloadMenuEntry> groupMenu(const GroupedItem& group, int failedCount, bool hasDownloads) {
    QList<Entry> entries{
        action(QStringLiteral("open"), QStringLiteral("open_in_new"), tr("playlistExecution.open"))};
    if (failedCount > 0)
        entries << action(QStringLiteral("retryFailed"), QStringLiteral("refresh"), tr("common.retry"));
    if (group.session && group.session->isActive)
        entries << action(QStringLiteral("cancel"), QStringLiteral("cancel"), tr("downloads.cancel"));
    if (hasDownloads)
        entries << divider()
                << action(QStringLiteral("deleteAll"), QStringLiteral("delete_outline"), tr("common.delete"),
                          true);
    return entries;
}

bool canRetryExecution(const PlaylistExecutionSession& execution, int failedCount,
                       const SharedOptional<PlaylistExecutionHistorySummary>& summary) {
    return execution.shouldOfferRetry(failedCount >= 1 || (summary && summary->missedCount > 0));
}

QList<DownloadMenuEntry> executionMenu(const PlaylistExecutionSession& execution,
                                       const ExecutionMenuFacts& facts) {
    using A = PlaylistExecutionAction;
    const bool terminal = isTerminal(execution.state);
    const bool paused = execution.controlIntent == PlaylistExecutionControlIntent::pause;
    QList<Entry> entries;
    if (!terminal)
        entries << (paused ? executionEntry(A::resume, "play_arrow", tr("downloads.resume"))
                           : executionEntry(A::pause, "pause", tr("downloads.pause")));
    if (facts.canRetry)
        entries << executionEntry(A::retryFailed, "refresh", tr("common.retry"));
    if (facts.canPlay)
        entries << executionEntry(A::play, "play_arrow", tr("player.play"));
    if (facts.hasFolder)
        entries << executionEntry(A::openFolder, "folder_open", menuLabel("showInFolder"));
    entries << executionEntry(A::copyUrl, "content_copy", menuLabel("copyUrl"))
            << executionEntry(A::openInBrowser, "open_in_browser", tr("home.openBrowser")) << divider();
    if (!terminal)
        entries << executionEntry(A::cancel, "cancel",
                                  facts.single ? menuLabel("cancel")
                                               : tr("playlistExecution.cancelDownloads"));
    entries << executionEntry(A::removeRecord, "delete_outline",
                              facts.single ? menuLabel("delete") : tr("playlistExecution.removeRecord"));
    if (!facts.single)
        entries << executionEntry(A::deleteFilesAndRecord, "delete_forever",
                                  tr("playlistExecution.deleteFilesAndRecord"), true);
    return entries;
}

} // namespace GroupGridMenus

} // namespace korvel
