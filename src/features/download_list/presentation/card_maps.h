#pragma once

#include "features/download_list/domain/download_menu_model.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/presentation/card_menu_item.h"

namespace korvel {

// The card menus' entries as QML reads them, and the grouped cards' primary
// action by name.
namespace CardMaps {

// Menu entries as the card menus read them.
QList<CardMenuItem> menu(const QList<DownloadMenuEntry>& entries);

// The primary action's name as the controller reads it back.
QString primaryActionName(GroupedPrimaryAction action);

} // namespace CardMaps

} // namespace korvel
