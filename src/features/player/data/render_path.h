#pragma once

#include <QString>

namespace korvel {

// How a player's frames reach the scene graph: rendered by libmpv with
// OpenGL into textures the scene graph shares, or into images in memory.
enum class RenderPath { openGl, software };

struct RenderPathChoice {
    RenderPath path = RenderPath::software;
    // Why the software path was taken; empty for OpenGL.
    QString reason;
};

// OpenGL when output may use the GPU, the scene graph runs on OpenGL and a
// context shared with it exists. KORVEL_PLAYER_RENDER=opengl or software
// forces a path (tests and benches).
RenderPathChoice chooseRenderPath(bool hardwareAcceleratedOutput);

QString renderPathName(RenderPath path);

} // namespace korvel
