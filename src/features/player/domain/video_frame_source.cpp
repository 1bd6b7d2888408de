/*
 * Names a render path as text; anything but openGl reads "software".
 */
#include "features/player/domain/video_frame_source.h"

namespace korvel {

QString renderPathName(RenderPath path)
{
    return path == RenderPath::openGl ? QStringLiteral("opengl") : QStringLiteral("software");
}

} // namespace korvel
