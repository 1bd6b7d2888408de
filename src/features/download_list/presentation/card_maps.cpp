/*
 * Converts menu entries and primary actions from their enums into the strings that the views and
 * the controller work with. Menus are converted recursively, so a submenu comes out in the same
 * form as the top level.
 */
#include "features/download_list/presentation/card_maps.h"

namespace korvel::CardMaps {

QList<CardMenuItem> menu(const QList<DownloadMenuEntry>& entries) {
    // Indexed by the integer value of the entry's kind, as `roles` is by its icon role. Both
    // arrays must follow the order of their enums and grow with them, or an entry gets the wrong
    // name or reads past the end.
    static const char* const kinds[] = {"action",         "group",    "divider",       "priority",
                                        "priorityChoice", "playlist", "playlistAction"};
    static const char* const roles[] = {"muted", "danger", "accent"};
    QList<CardMenuItem> list;
    list.reserve(entries.size());
    for (const DownloadMenuEntry& e : entries) {
        list.append(CardMenuItem{.kind = QString::fromLatin1(kinds[int(e.kind)]),
                                 .key = e.key,
                                 .name = e.name,
                                 .label = e.label,
                                 .icon = e.icon,
                                 .iconRole = QString::fromLatin1(roles[int(e.iconRole)]),
                                 .destructive = e.destructive,
                                 .checked = e.checked,
                                 .children = menu(e.children)});
    }
    return list;
}

QString primaryActionName(GroupedPrimaryAction action) {
    switch (action) {
    case GroupedPrimaryAction::cancelSession: return QStringLiteral("cancelSession");
    case GroupedPrimaryAction::openCarousel: return QStringLiteral("openCarousel");
    case GroupedPrimaryAction::retry: return QStringLiteral("retry");
    case GroupedPrimaryAction::resume: return QStringLiteral("resume");
    case GroupedPrimaryAction::pause: return QStringLiteral("pause");
    case GroupedPrimaryAction::start: return QStringLiteral("start");
    case GroupedPrimaryAction::delete_: return QStringLiteral("delete");
    // Leaves the switch for the shared "none" below; without a default label, compilers can warn
    // about an action that has no case.
    case GroupedPrimaryAction::none: break;
    }
    return QStringLiteral("none");
}

} // namespace korvel::CardMaps
