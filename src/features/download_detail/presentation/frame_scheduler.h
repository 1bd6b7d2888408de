#pragma once

#include <functional>
#include <memory>

namespace korvel {

class AppScaffoldState;

// Runs work once the frame under way has been drawn, so that a view which
// finds something while it builds changes shared state only afterwards.
class FrameScheduler {
public:
    virtual ~FrameScheduler() = default;
    virtual void afterFrame(std::function<void()> action) = 0;
};

// The shell's end of frame; nothing runs once the shell has gone.
std::shared_ptr<FrameScheduler> shellFrameScheduler(AppScaffoldState& shell);

} // namespace korvel
