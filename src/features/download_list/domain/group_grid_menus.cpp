/*
 * Builds the menu entry lists for grouped cards and execution cards from facts the caller has
 * already gathered. Small helpers fill in the entries, and each menu function appends them in
 * display order, leaving out those whose condition fails. Execution entries take their name from a
 * table shared with the parser, so a chosen entry's name can be turned back into its action.
 * Nothing here carries an action out or keeps state between calls.
 */
#include "features/download_list/domain/group_grid_menus.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/enum_names.h"
#include "features/download_list/domain/execution_row.h"
#include "features/download_list/domain/download_list_text.h"

namespace korvel {

namespace {

using GridMenuEntry = DownloadMenuEntry;

// The name doubles as the entry's key, and `danger` sets both the destructive flag and the icon
// role so the two cannot disagree.
GridMenuEntry action(const QString& name, const QString& icon, const QString& label, bool danger = false) {
    GridMenuEntry entry;
    entry.name = name;
    entry.key = name;
    entry.icon = icon;
    entry.label = label;
    entry.destructive = danger;
    entry.iconRole = danger ? GridMenuEntry::IconRole::danger : GridMenuEntry::IconRole::muted;
    return entry;
}

GridMenuEntry keyedDivider() {
    GridMenuEntry entry;
    entry.kind = GridMenuEntry::Kind::divider;
    entry.key = QStringLiteral("divider");
    return entry;
}

// The name comes from `toString`, so an execution entry cannot drift from what
// `playlistExecutionActionFromString` reads. `icon` is read as Latin-1.
GridMenuEntry executionEntry(PlaylistExecutionAction value, const char* icon, const QString& label,
                     bool danger = false) {
    return action(toString(value), QLatin1String(icon), label, danger);
}

QString menuLabel(const char* name) {
    return AppLocalizations::contextMenuLabel(QLatin1String(name));
}

} // namespace

// The names stand in the enum's declaration order and the size is its number of enumerators.
// Adding or moving an action means changing both here, or entries would carry another action's
// name.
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

// With everything complete and no file missing the list is open, folder, divider, copyUrl,
// divider, delete; otherwise it shrinks to the last three. Images change the icon and label of the
// first entry, while its name stays "open", so the handler is the same for both.
QList<DownloadMenuEntry> groupedCardMenu(bool allCompleted, bool anyFileMissing, bool allImages) {
    QList<GridMenuEntry> entries;
    if (allCompleted && !anyFileMissing) {
        entries << (allImages ? action(QStringLiteral("open"), QStringLiteral("photo_library"), menuLabel("viewImages"))
                              : action(QStringLiteral("open"), QStringLiteral("play_arrow"), listText("player.play")))
                << action(QStringLiteral("folder"), QStringLiteral("folder_open"), menuLabel("showInFolder"))
                << keyedDivider();
    }
    entries << action(QStringLiteral("copyUrl"), QStringLiteral("content_copy"), menuLabel("copyUrl")) << keyedDivider()
            << action(QStringLiteral("delete"), QStringLiteral("delete_outline"), menuLabel("deleteAll"), true);
    return entries;
}

QList<DownloadMenuEntry> groupMenu(const GroupedItem& group, int failedCount, bool hasDownloads) {
    QList<GridMenuEntry> entries{
        action(QStringLiteral("open"), QStringLiteral("open_in_new"), listText("playlistExecution.open"))};
    if (failedCount > 0)
        entries << action(QStringLiteral("retryFailed"), QStringLiteral("refresh"), listText("common.retry"));
    if (group.session && group.session->isActive)
        entries << action(QStringLiteral("cancel"), QStringLiteral("cancel"), listText("downloads.cancel"));
    // The divider is added together with the delete entry, so a group without downloads does not
    // end in a stray line.
    if (hasDownloads)
        entries << keyedDivider()
                << action(QStringLiteral("deleteAll"), QStringLiteral("delete_outline"), listText("common.delete"),
                          true);
    return entries;
}

// Missed items are known from the summary alone, so without one just `failedCount` counts. With no
// failures and a `missedCount` of 2 the execution's rule still receives true; with neither it
// receives false and decides by itself.
bool canRetryExecution(const PlaylistExecutionSession& execution, int failedCount,
                       const SharedOptional<PlaylistExecutionHistorySummary>& summary) {
    return execution.shouldOfferRetry(failedCount >= 1 || (summary && summary->missedCount > 0));
}

QList<DownloadMenuEntry> executionMenu(const PlaylistExecutionSession& execution,
                                       const ExecutionMenuFacts& facts) {
    using A = PlaylistExecutionAction;
    // A terminal execution loses pause, resume and cancel. A running playlist with no other facts
    // set gets pause, copyUrl, openInBrowser, divider, cancel, removeRecord, deleteFilesAndRecord.
    const bool terminal = isTerminal(execution.state);
    // Pause or resume follows the requested intent, not the state reached, so the entry flips as
    // soon as a pause has been asked for.
    const bool paused = execution.controlIntent == PlaylistExecutionControlIntent::pause;
    QList<GridMenuEntry> entries;
    if (!terminal)
        entries << (paused ? executionEntry(A::resume, "play_arrow", listText("downloads.resume"))
                           : executionEntry(A::pause, "pause", listText("downloads.pause")));
    if (facts.canRetry)
        entries << executionEntry(A::retryFailed, "refresh", listText("common.retry"));
    if (facts.canPlay)
        entries << executionEntry(A::play, "play_arrow", listText("player.play"));
    if (facts.hasFolder)
        entries << executionEntry(A::openFolder, "folder_open", menuLabel("showInFolder"));
    entries << executionEntry(A::copyUrl, "content_copy", menuLabel("copyUrl"))
            << executionEntry(A::openInBrowser, "open_in_browser", listText("home.openBrowser")) << keyedDivider();
    if (!terminal)
        entries << executionEntry(A::cancel, "cancel",
                                  facts.single ? menuLabel("cancel")
                                               : listText("playlistExecution.cancelDownloads"));
    // A single-video card uses the shorter label "delete" for the same `removeRecord` action and
    // gets no `deleteFilesAndRecord` entry.
    entries << executionEntry(A::removeRecord, "delete_outline",
                              facts.single ? menuLabel("delete") : listText("playlistExecution.removeRecord"));
    if (!facts.single)
        entries << executionEntry(A::deleteFilesAndRecord, "delete_forever",
                                  listText("playlistExecution.deleteFilesAndRecord"), true);
    return entries;
}

} // namespace GroupGridMenus

} // namespace korvel
