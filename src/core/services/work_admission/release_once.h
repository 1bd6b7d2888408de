#pragma once

#include <functional>

namespace korvel {

// A grant that gives itself back exactly once: the first release() runs the
// action, later calls do nothing. A grant dropped without release() gives
// itself back on destruction, so a failing holder never strands its slot.
class ReleaseOnce {
public:
    explicit ReleaseOnce(std::function<void()> onRelease);
    virtual ~ReleaseOnce();
    ReleaseOnce(const ReleaseOnce&) = delete;
    ReleaseOnce& operator=(const ReleaseOnce&) = delete;

    void release();
    bool released() const { return m_released; }

private:
    std::function<void()> m_onRelease;
    bool m_released = false;
};

} // namespace korvel
