#include "features/player/data/mini_player_position_service.h"

#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"

#include <algorithm>

namespace korvel {

namespace {

const QString positionXKey = QStringLiteral("mini_player_position_x");
const QString positionYKey = QStringLiteral("mini_player_position_y");

qreal clampMiniPlayerDistance(qreal value, qreal upper) { return std::clamp(value, 20.0, std::max(20.0, upper)); }

} // namespace

MiniPlayerPositionService::MiniPlayerPositionService(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{
}

std::optional<QPointF> MiniPlayerPositionService::loadPosition() const
{
    try {
        const std::optional<double> x = m_preferences->getDouble(positionXKey);
        const std::optional<double> y = m_preferences->getDouble(positionYKey);
        if (!x || !y)
            return std::nullopt;
        return QPointF(*x, *y);
    } catch (const PreferenceTypeException&) {
        // Something else wrote these keys: the card starts from its corner.
        return std::nullopt;
    }
}

QCoro::Task<> MiniPlayerPositionService::savePosition(QPointF offset)
{
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writingX = preferences->setDouble(positionXKey, offset.x());
    co_await std::move(writingX);
    auto writingY = preferences->setDouble(positionYKey, offset.y());
    co_await std::move(writingY);
}

QPointF MiniPlayerPositionService::clampPosition(QPointF offset, QSizeF window, QSizeF size)
{
    return QPointF(clampMiniPlayerDistance(offset.x(), window.width() - size.width() - 20),
                   clampMiniPlayerDistance(offset.y(), window.height() - size.height() - 20));
}

const Provider<MiniPlayerPositionService>
    miniPlayerPositionServiceProvider(QStringLiteral("miniPlayerPositionServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<MiniPlayerPositionService>(ref.watchShared(sharedPreferencesProvider));
    });

} // namespace korvel
