#pragma once

#include <QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace korvel {

// Where the floating players were last dropped, as the distance of their
// bottom-right corner from the window's, and the size the floating video
// was last given, kept across runs.
class MiniPlayerPositions {
public:
    virtual ~MiniPlayerPositions() = default;
    // None unless both distances are stored.
    virtual std::optional<QPointF> loadPosition() const = 0;
    virtual QCoro::Task<> savePosition(QPointF offset) = 0;
    // None unless both are stored; the height is kept beside the width but
    // the card's height always follows its width.
    virtual std::optional<QSizeF> loadSize() const = 0;
    virtual QCoro::Task<> saveSize(QSizeF size) = 0;
    // At least 20 px from the window's edges, the card of `size` still inside.
    static QPointF clampPosition(QPointF offset, QSizeF window, QSizeF size = QSizeF(400, 240));
};

} // namespace korvel
