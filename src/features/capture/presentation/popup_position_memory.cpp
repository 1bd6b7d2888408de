/*
 * Sorts move notices by one flag: a notice that finds it raised clears it and is dropped, and
 * others are stored.
 */
#include "features/capture/presentation/popup_position_memory.h"

#include "core/errors/result.h"
#include "features/capture/domain/capture_stores.h"

namespace korvel {

PopupPositionMemory::PopupPositionMemory(std::shared_ptr<WindowPositionStore> store,
                                         std::shared_ptr<TimerSource> timers)
    : m_store(std::move(store)), m_timers(std::move(timers)) {}

void PopupPositionMemory::programMoveStarting() {
    m_skipNextMove = true;
    // Without the lapse, a move that brings no notice would swallow the user's next one.
    m_lapse = m_timers->singleShot(kSkipLapse, [this] { m_skipNextMove = false; });
}

void PopupPositionMemory::programMoveFailed() {
    m_skipNextMove = false;
    m_lapse.reset();
}

QCoro::Task<> PopupPositionMemory::windowMoved(QPointF position) {
    if (m_skipNextMove) {
        programMoveFailed();
        co_return;
    }
    // This copy keeps the store alive if the object goes during the write.
    const std::shared_ptr<WindowPositionStore> store = m_store;
    co_await caught(store->write(WindowPosition{position.x(), position.y()}));
}

} // namespace korvel
