/*
 * Declares the preference-backed store for the floating player's position and size, which callers
 * use through the `MiniPlayerPositions` interface.
 */
#pragma once

#include "features/player/domain/mini_player_positions.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The floating players' places, kept in the preferences.
class MiniPlayerPositionService final : public MiniPlayerPositions {
public:
    explicit MiniPlayerPositionService(std::shared_ptr<PreferenceStore> preferences);

    std::optional<QPointF> loadPosition() const override;
    QCoro::Task<> savePosition(QPointF offset) override;
    std::optional<QSizeF> loadSize() const override;
    QCoro::Task<> saveSize(QSizeF size) override;

private:
    // Shared because a save still running holds the store too.
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
