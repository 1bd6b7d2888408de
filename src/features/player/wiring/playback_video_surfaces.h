#pragma once

#include <QPointer>
#include <memory>

namespace korvel {

class DesktopPlayback;
class ShellVideoSurfaces;

// The players' video windows as the shell drives them; none once the
// playback has gone.
std::shared_ptr<ShellVideoSurfaces> videoSurfacesOf(QPointer<DesktopPlayback> playback);

} // namespace korvel
