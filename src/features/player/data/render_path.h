#pragma once

#include "features/player/domain/video_frame_source.h"

#include <QString>

namespace korvel {

struct RenderPathChoice {
    RenderPath path = RenderPath::software;
    // Why the software path was taken; empty for OpenGL.
    QString reason;
};

// OpenGL when output may use the GPU, the scene graph runs on OpenGL and a
// context shared with it exists. KORVEL_PLAYER_RENDER=opengl or software
// forces a path (tests and benches).
RenderPathChoice chooseRenderPath(bool hardwareAcceleratedOutput);

} // namespace korvel
