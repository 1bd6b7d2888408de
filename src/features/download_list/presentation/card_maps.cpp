#include "features/download_list/presentation/card_maps.h"

namespace korvel::CardMaps {

QVariantList menu(const QList<DownloadMenuEntry>& entries) {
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
                                {QStringLiteral("children"), menu(e.children)}});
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
    case GroupedPrimaryAction::none: break;
    }
    return QStringLiteral("none");
}

} // namespace korvel::CardMaps
