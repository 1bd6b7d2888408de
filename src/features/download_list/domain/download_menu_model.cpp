/*
 * Builds the context menu of a download as a list of entries, either grouped into submenus or flat
 * for the grid. In both, DownloadContextMenuService decides which actions are offered and in which
 * order, judging the `shown` download, while keys and labels are made from the `stored` one. The
 * grouped menu then adds priority choices and playlist actions where they apply. An entry carries
 * its name, key, label and icon but no behaviour, so whoever handles a click has to recognise it
 * by those.
 */
#include "features/download_list/domain/download_menu_model.h"

#include "core/l10n/app_localizations.h"
#include "features/download_runtime/domain/runtime/download_context_menu_service.h"

#include <QHash>

namespace korvel {

// Used as the entry's name and inside its key, not as display text; groupLabelKey supplies the
// translated label.
QString toString(DownloadMenuGroup group) {
    switch (group) {
    case DownloadMenuGroup::file: return QStringLiteral("file");
    case DownloadMenuGroup::playback: return QStringLiteral("playback");
    case DownloadMenuGroup::source: return QStringLiteral("source");
    case DownloadMenuGroup::organize: return QStringLiteral("organize");
    }
    return {};
}

namespace DownloadMenuModel {

namespace {

using Action = DownloadContextMenuAction;
using Entry = DownloadMenuEntry;

// There is no default case, so a compiler that warns about unhandled enum values points out a new
// action here; without a case it would get an empty icon name.
QString iconFor(Action action) {
    switch (action) {
    case Action::openFile: return QStringLiteral("play_circle_outline");
    case Action::showInFolder: return QStringLiteral("folder_open");
    case Action::shareFile: return QStringLiteral("share");
    case Action::sendToDevice: return QStringLiteral("send_to_mobile");
    case Action::pause: return QStringLiteral("pause");
    case Action::resume: return QStringLiteral("play_arrow");
    case Action::stopAndSave: return QStringLiteral("stop_circle");
    case Action::startNow: return QStringLiteral("download");
    case Action::cancel: return QStringLiteral("stop");
    case Action::retry: return QStringLiteral("refresh");
    case Action::copyUrl: return QStringLiteral("link");
    case Action::openInBrowser: return QStringLiteral("language");
    case Action::copyFilePath: return QStringLiteral("content_copy");
    case Action::editNote: return QStringLiteral("note");
    case Action::deleteDownload: return QStringLiteral("delete_outline");
    case Action::playNext: return QStringLiteral("queue_play_next");
    case Action::addToQueue: return QStringLiteral("add_to_queue");
    case Action::watchNow: return QStringLiteral("play_circle");
    case Action::schedule: return QStringLiteral("schedule");
    case Action::redownload: return QStringLiteral("replay");
    case Action::convert: return QStringLiteral("transform");
    case Action::reportError: return QStringLiteral("flag");
    case Action::addToPlaylist: return QStringLiteral("playlist_add");
    }
    return {};
}

QString groupIcon(DownloadMenuGroup group) {
    switch (group) {
    case DownloadMenuGroup::file: return QStringLiteral("folder_open");
    case DownloadMenuGroup::playback: return QStringLiteral("play_circle_outline");
    case DownloadMenuGroup::source: return QStringLiteral("link");
    case DownloadMenuGroup::organize: return QStringLiteral("inventory_2");
    }
    return {};
}

QString groupLabelKey(DownloadMenuGroup group) {
    switch (group) {
    case DownloadMenuGroup::file: return QStringLiteral("contextMenu.groupFile");
    case DownloadMenuGroup::playback: return QStringLiteral("contextMenu.groupPlayback");
    case DownloadMenuGroup::source: return QStringLiteral("contextMenu.groupSource");
    case DownloadMenuGroup::organize: return QStringLiteral("contextMenu.groupOrganize");
    }
    return {};
}

Entry divider() {
    Entry e;
    e.kind = Entry::Kind::divider;
    return e;
}

// The download id and the action's name together make the key, so the same action on two downloads
// has different keys. For download 42 the key is "download_context_action_42_" followed by the
// name.
Entry actionEntry(Action action, const DownloadEntity& d) {
    const QString id = QString::number(d.id);
    Entry e;
    e.kind = Entry::Kind::action;
    e.name = toString(action);
    e.key = QStringLiteral("download_context_action_") + id + QLatin1Char('_') + e.name;
    e.label = actionLabel(action, d);
    e.icon = iconFor(action);
    // Cancel counts as destructive along with delete, and the flag also gives both the danger
    // colour role below.
    e.destructive = action == Action::deleteDownload || action == Action::cancel;
    e.iconRole = e.destructive                    ? Entry::IconRole::danger
                 : action == Action::addToPlaylist ? Entry::IconRole::accent
                                                   : Entry::IconRole::muted;
    return e;
}

} // namespace

// An action without a group, such as pause, retry or delete, stands alone in the menu. The default
// case means that a newly added action does so too until it is listed here.
std::optional<DownloadMenuGroup> groupForAction(Action action) {
    switch (action) {
    case Action::showInFolder:
    case Action::shareFile:
    case Action::sendToDevice:
    case Action::convert: return DownloadMenuGroup::file;
    case Action::watchNow:
    case Action::playNext:
    case Action::addToQueue: return DownloadMenuGroup::playback;
    case Action::copyUrl:
    case Action::openInBrowser:
    case Action::copyFilePath: return DownloadMenuGroup::source;
    case Action::editNote:
    case Action::addToPlaylist: return DownloadMenuGroup::organize;
    default: return std::nullopt;
    }
}

// Retry is the one action whose label depends on the download: a partial browser gallery retry is
// labelled as retrying what failed. The others take their title key through contextMenuLabel.
QString actionLabel(Action action, const DownloadEntity& d) {
    if (action == Action::retry)
        return AppLocalizations::tr(d.isPartialBrowserGalleryRetry() ? QStringLiteral("downloads.retryFailed")
                                                                     : QStringLiteral("common.retry"));
    return AppLocalizations::contextMenuLabel(titleKey(action));
}

// Works in two passes, first fixing the order of the slots and then turning them into entries,
// because a group's size is known only after all actions have been read. Given watchNow, pause,
// playNext and deleteDownload, the slots are playback, pause and delete; the menu becomes a
// playback submenu with two children, pause, a divider and delete.
QList<Entry> build(const DownloadEntity& stored, const DownloadEntity& shown, const DownloadMenuContext& c) {
    const QList<Action> actions = DownloadContextMenuService::enabledActions(
        shown, c.deviceTransferAvailable, c.fileMissing, !c.waitsForSlot, c.offersStopAndSave);

    // Lone actions stand alone; a group takes the place of its first action.
    struct Slot {
        std::optional<Action> action;
        std::optional<DownloadMenuGroup> group;
    };
    QList<Slot> slots;
    QHash<int, QList<Action>> grouped;
    for (const Action action : actions) {
        const auto group = groupForAction(action);
        if (!group) {
            slots.append({action, std::nullopt});
            continue;
        }
        // This test has to come before the append below, which creates the group's list; in the
        // other order the group would never get a slot.
        if (!grouped.contains(int(*group)))
            slots.append({std::nullopt, group});
        grouped[int(*group)].append(action);
    }

    const QString id = QString::number(stored.id);
    QList<Entry> menu;
    for (const Slot& slot : slots) {
        if (slot.action) {
            // A divider sets delete and cancel apart from what precedes them, but is left out when
            // it would be the menu's first entry.
            if ((*slot.action == Action::deleteDownload || *slot.action == Action::cancel) && !menu.isEmpty())
                menu.append(divider());
            menu.append(actionEntry(*slot.action, stored));
            continue;
        }
        // The list exists for each group slot, as both were created for the same action, so this
        // lookup inserts nothing and the reference stays valid through the loop.
        const QList<Action>& members = grouped[int(*slot.group)];
        // A submenu with a single child would only cost an extra step, so that action takes the
        // group's place directly.
        if (members.size() == 1) {
            menu.append(actionEntry(members.first(), stored));
            continue;
        }
        Entry group;
        group.kind = Entry::Kind::group;
        group.name = toString(*slot.group);
        group.key = QStringLiteral("download_context_group_") + id + QLatin1Char('_') + group.name;
        group.label = AppLocalizations::tr(groupLabelKey(*slot.group));
        group.icon = groupIcon(*slot.group);
        for (const Action action : members)
            group.children.append(actionEntry(action, stored));
        menu.append(group);
    }

    // Follows the stored status, not the shown one: a download that is paused in the records but
    // displayed as queued gets no priority choices.
    if (stored.status == DownloadStatus::pending || stored.status == DownloadStatus::queued) {
        menu.append(divider());
        Entry priority;
        priority.kind = Entry::Kind::priority;
        priority.key = QStringLiteral("download_context_priority_") + id;
        priority.label = AppLocalizations::tr(QStringLiteral("smartQueue.setPriority"));
        priority.icon = QStringLiteral("low_priority");
        const DownloadPriority current = DownloadPriorityX::fromValue(stored.priority);
        for (const DownloadPriority choice : {DownloadPriority::low, DownloadPriority::normal, DownloadPriority::high}) {
            Entry e;
            e.kind = Entry::Kind::priorityChoice;
            e.name = toString(choice);
            e.key = QStringLiteral("download_priority_") + id + QLatin1Char('_') + e.name;
            e.label = AppLocalizations::tr(DownloadPriorityX::displayLabelKey(choice));
            // The choices behave like radio buttons: at most one equals the current priority, and
            // the check mark, icon and colour role all follow from that comparison.
            e.checked = choice == current;
            e.icon = e.checked ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked");
            e.iconRole = e.checked ? Entry::IconRole::accent : Entry::IconRole::muted;
            priority.children.append(e);
        }
        menu.append(priority);
    }

    QList<Entry> playlist;
    // Captures `id` by reference, which holds because the lambda is used only within this call.
    // The key prefix must end in an underscore, since the id is appended to it as it is.
    const auto playlistEntry = [&id](const char* name, const char* keyPrefix, const char* labelKey, const char* icon,
                                     bool destructive) {
        Entry e;
        e.kind = Entry::Kind::playlistAction;
        e.name = QString::fromLatin1(name);
        e.key = QString::fromLatin1(keyPrefix) + id;
        e.label = AppLocalizations::tr(QString::fromLatin1(labelKey));
        e.icon = QString::fromLatin1(icon);
        e.destructive = destructive;
        e.iconRole = destructive ? Entry::IconRole::danger : Entry::IconRole::accent;
        return e;
    };
    // The three flags are independent, and the entries keep this order. They come from the
    // caller's context, not from the action service, so they do not depend on the download's
    // status.
    if (c.canMoveUp)
        playlist.append(playlistEntry("moveUp", "download_playlist_move_up_", "playlist.rowMenu.moveUp",
                                      "arrow_upward", false));
    if (c.canMoveDown)
        playlist.append(playlistEntry("moveDown", "download_playlist_move_down_", "playlist.rowMenu.moveDown",
                                      "arrow_downward", false));
    if (c.canRemoveFromPlaylist)
        playlist.append(playlistEntry("remove", "download_playlist_remove_", "rightPanel.actionRemoveFromList",
                                      "playlist_remove", true));
    if (!playlist.isEmpty()) {
        menu.append(divider());
        // As with the action groups, one entry stands directly in the menu and two or more share a
        // submenu. A download that can only be removed shows just that entry, while one that can
        // also move up gets a submenu with both.
        if (playlist.size() == 1) {
            menu.append(playlist.first());
        } else {
            Entry submenu;
            submenu.kind = Entry::Kind::playlist;
            submenu.key = QStringLiteral("download_context_playlist_") + id;
            submenu.label = AppLocalizations::contextMenuLabel(QStringLiteral("common.playlist"));
            submenu.icon = QStringLiteral("playlist_play");
            submenu.children = playlist;
            menu.append(submenu);
        }
    }
    return menu;
}

// The flat variant: each action becomes its own entry in the service's order, without groups,
// priority choices or playlist actions, so the move and remove flags of the context have no effect
// here.
QList<Entry> gridMenu(const DownloadEntity& stored, const DownloadEntity& shown, const DownloadMenuContext& c) {
    const QList<Action> actions = DownloadContextMenuService::enabledActions(
        shown, c.deviceTransferAvailable, c.fileMissing, !c.waitsForSlot, c.offersStopAndSave);
    QList<Entry> menu;
    for (const Action action : actions) {
        // Dividers fall before copyUrl and deleteDownload here, and cancel gets none, unlike in
        // build. For openFile, copyUrl and deleteDownload the menu has five entries: the three
        // actions with a divider between each pair.
        if ((action == Action::copyUrl || action == Action::deleteDownload) && !menu.isEmpty())
            menu.append(divider());
        menu.append(actionEntry(action, stored));
    }
    return menu;
}

} // namespace DownloadMenuModel

} // namespace korvel
