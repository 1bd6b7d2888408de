/*
 * Copies the card's buttons into the value type that the view reads.
 */
#include "features/download_detail/presentation/detail_card_model.h"


namespace korvel {

QList<DetailCardButton> DetailCardModel::actions() const {
    QList<DetailCardButton> list;
    list.reserve(m_card.actions.size());
    // The order must match m_card.actions: the DetailAction is not copied, and trigger identifies
    // a button by its index.
    for (const DetailActionButton& button : m_card.actions) {
        list.append(DetailCardButton{.label = button.label,
                                     .icon = button.icon,
                                     .primary = button.primary,
                                     .destructive = button.destructive});
    }
    return list;
}

} // namespace korvel
