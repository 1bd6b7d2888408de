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
// distance of their bottom-right corner from the window's.
class MiniPlayerPositionService final {
public:
    explicit MiniPlayerPositionService(std::shared_ptr<PreferenceStore> preferences);

    // None unless both distances are stored.
    std::optional<QPointF> loadPosition() const;
    QCoro::Task<> savePosition(QPointF offset);
    // At least 20 px from the window's edges, the card of `size` still inside.
    static QPointF clampPosition(QPointF offset, QSizeF window, QSizeF size = QSizeF(400, 240));

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

extern const Provider<MiniPlayerPositionService> miniPlayerPositionServiceProvider;

} // namespace korvel
