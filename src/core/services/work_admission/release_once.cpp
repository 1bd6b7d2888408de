/*
 * Runs a stored action at most once, from release() or else from the destructor. The flag is set
 * before the action starts, so an action that calls release() again returns at once.
 */
#include "core/services/work_admission/release_once.h"

#include <utility>

namespace korvel {

ReleaseOnce::ReleaseOnce(std::function<void()> onRelease)
    : m_onRelease(std::move(onRelease))
{
}

ReleaseOnce::~ReleaseOnce()
{
    release();
}

void ReleaseOnce::release()
{
    if (m_released)
        return;
    m_released = true;
    if (auto action = std::exchange(m_onRelease, {}))
        action();
}

} // namespace korvel
