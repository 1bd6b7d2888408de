#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

// Where the floating players were last dropped, kept across runs as the
// distance of their bottom-right corner from the window's, and the size the
// floating video was last given.
class MiniPlayerPositionService final {
public:
    explicit MiniPlayerPositionService(std::shared_ptr<PreferenceStore> preferences);

    // None unless both distances are stored.
    std::optional<QPointF> loadPosition() const;
    QCoro::Task<> savePosition(QPointF offset);
    // None unless both are stored; the height is kept beside the width but
    // the card's height always follows its width.
    std::optional<QSizeF> loadSize() const;
    QCoro::Task<> saveSize(QSizeF size);
    // At least 20 px from the window's edges, the card of `size` still inside.
    static QPointF clampPosition(QPointF offset, QSizeF window, QSizeF size = QSizeF(400, 240));

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

extern const Provider<MiniPlayerPositionService> miniPlayerPositionServiceProvider;

} // namespace korvel
