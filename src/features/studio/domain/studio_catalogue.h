#pragma once

#include "features/conversion/domain/studio_tools.h"

#include <QColor>
#include <QList>
#include <QString>

namespace korvel {

// One tool of the studio's sidebar.
struct StudioTool {
    StudioToolId id = StudioToolId::compress;
    QString category;
    QString icon;
    QColor color;
    bool hasConfigTitle = false;

    QString key() const { return toString(id); }
    QString nameKey() const { return QStringLiteral("studio.tool.") + key() + QStringLiteral(".name"); }
    QString descKey() const { return QStringLiteral("studio.tool.") + key() + QStringLiteral(".desc"); }
    QString guideKey() const { return QStringLiteral("studio.tool.") + key() + QStringLiteral(".guide"); }
    QString configTitleKey() const {
        return hasConfigTitle ? QStringLiteral("studio.tool.") + key() + QStringLiteral(".configTitle")
                              : QStringLiteral("studio.configure");
    }
};

namespace StudioCatalogue {
// The eighteen tools in their order.
const QList<StudioTool>& tools();
// The sidebar's categories in their order.
const QStringList& categories();
// The tool of that id name; compress for any other text.
const StudioTool& tool(const QString& id);
std::optional<StudioToolId> idFromString(const QString& id);
} // namespace StudioCatalogue

} // namespace korvel
