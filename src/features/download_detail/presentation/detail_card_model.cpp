#include "features/download_detail/presentation/detail_card_model.h"

#include <QVariantMap>

namespace korvel {

QVariantList DetailCardModel::actions() const {
    QVariantList list;
    for (const DetailActionButton& button : m_card.actions) {
        list.append(QVariantMap{{QStringLiteral("label"), button.label},
                                {QStringLiteral("icon"), button.icon},
                                {QStringLiteral("primary"), button.primary},
                                {QStringLiteral("destructive"), button.destructive}});
    }
    return list;
}

} // namespace korvel
