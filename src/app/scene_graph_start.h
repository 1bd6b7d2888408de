#pragma once

#include "core/platform/graphics_renderer_record.h"

namespace korvel {

// Set before the application is made. On the software scene graph no GL
// library loads; otherwise Qt Quick runs on OpenGL with one context shared
// by the windows, the players' render threads and the web views.
void applySceneGraph(const SceneGraphChoice& choice);

// Once the application is made. On OpenGL the shared context's renderer goes
// to the record, for the next start to choose by. Answers the line that
// says which scene graph this process draws with and why.
QString settleSceneGraph(const SceneGraphChoice& choice, const GraphicsRendererRecord& record);

} // namespace korvel
