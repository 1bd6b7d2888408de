/*
 * Stores the floating player's position and size as two pairs of numbers in the preferences.
 * Loading gives a pair whole or not at all, so a caller never gets one coordinate without the
 * other; saving writes the two numbers one after the other.
 */
#include "features/player/data/mini_player_position_service.h"

#include "core/storage/preferences/preference_store.h"

#include <cmath>

namespace korvel {

namespace {

const QString positionXKey = QStringLiteral("mini_player_position_x");
const QString positionYKey = QStringLiteral("mini_player_position_y");
const QString sizeWidthKey = QStringLiteral("mini_player_size_w");
const QString sizeHeightKey = QStringLiteral("mini_player_size_h");

// Both stored numbers of a pair; none when either is missing, of another
// type (something else wrote the key) or not a finite number.
std::optional<std::pair<double, double>> loadPreferencePair(PreferenceStore& preferences, const QString& first,
                                                            const QString& second)
{
    // A wrong type is treated like a missing value, so the caller falls back on its own placement.
    try {
        const std::optional<double> a = preferences.getDouble(first);
        const std::optional<double> b = preferences.getDouble(second);
        if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b))
            return std::nullopt;
        return std::make_pair(*a, *b);
    } catch (const PreferenceTypeException&) {
        return std::nullopt;
    }
}

// Takes its arguments by value, since a coroutine may outlive the caller's. The copied pointer
// keeps the store alive until both writes are done.
QCoro::Task<> savePreferencePair(std::shared_ptr<PreferenceStore> preferences, QString first, double a, QString second,
                       double b)
{
    auto writingFirst = preferences->setDouble(first, a);
    co_await std::move(writingFirst);
    auto writingSecond = preferences->setDouble(second, b);
    co_await std::move(writingSecond);
}

} // namespace

MiniPlayerPositionService::MiniPlayerPositionService(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{
}

// The store is dereferenced directly, so the service must be built with a non-null pointer.
std::optional<QPointF> MiniPlayerPositionService::loadPosition() const
{
    const auto pair = loadPreferencePair(*m_preferences, positionXKey, positionYKey);
    return pair ? std::optional(QPointF(pair->first, pair->second)) : std::nullopt;
}

// Not a coroutine itself: the returned task does not use this object, so a save may finish after
// the service is gone.
QCoro::Task<> MiniPlayerPositionService::savePosition(QPointF offset)
{
    return savePreferencePair(m_preferences, positionXKey, offset.x(), positionYKey, offset.y());
}

std::optional<QSizeF> MiniPlayerPositionService::loadSize() const
{
    const auto pair = loadPreferencePair(*m_preferences, sizeWidthKey, sizeHeightKey);
    return pair ? std::optional(QSizeF(pair->first, pair->second)) : std::nullopt;
}

QCoro::Task<> MiniPlayerPositionService::saveSize(QSizeF size)
{
    return savePreferencePair(m_preferences, sizeWidthKey, size.width(), sizeHeightKey, size.height());
}

} // namespace korvel
