#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

enum class DownloadMenuGroup { file, playback, source, organize };
QString toString(DownloadMenuGroup group); // the value's name

// What the row offers besides the download's own state.
struct DownloadMenuContext {
    bool deviceTransferAvailable = false;
    bool fileMissing = false;
    bool waitsForSlot = false;
    bool offersStopAndSave = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool canRemoveFromPlaylist = false;
};

// One entry of a row's context menu.
struct DownloadMenuEntry {
    enum class Kind { action, group, divider, priority, priorityChoice, playlist, playlistAction };
    enum class IconRole { muted, danger, accent };
    Kind kind = Kind::action;
    QString key;   // the entry's identity key
    QString name;  // action, group, priority or playlist action name
    QString label; // translated
    QString icon;  // Material Icons glyph name
    IconRole iconRole = IconRole::muted;
    bool destructive = false;
    bool checked = false; // a priority choice that is the current priority
    QList<DownloadMenuEntry> children;

    bool operator==(const DownloadMenuEntry&) const = default;
};

namespace DownloadMenuModel {

std::optional<DownloadMenuGroup> groupForAction(DownloadContextMenuAction action);
// The context menu of a row: `stored` is the download's record, `shown` the
// displayed copy (queued while it waits for a slot).
QList<DownloadMenuEntry> build(const DownloadEntity& stored, const DownloadEntity& shown,
                               const DownloadMenuContext& context);
// The grid card's flat menu: the same actions without submenus, with
// dividers before copy-link and delete.
QList<DownloadMenuEntry> gridMenu(const DownloadEntity& stored, const DownloadEntity& shown,
                                  const DownloadMenuContext& context);
QString actionLabel(DownloadContextMenuAction action, const DownloadEntity& download);

} // namespace DownloadMenuModel

} // namespace korvel
