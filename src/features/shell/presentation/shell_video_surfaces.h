#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>

namespace korvel {

// The video windows around the shell: the picture-in-picture window and the
// players' surfaces.
class ShellVideoSurfaces {
public:
    virtual ~ShellVideoSurfaces() = default;

    // The picture-in-picture shortcut.
    virtual QCoro::Task<> togglePip() = 0;
    // Hands a running picture-in-picture session back before other content
    // comes forward.
    virtual QCoro::Task<> endPipSession() = 0;
    // The quit flush's step.
    virtual QCoro::Task<> closePipForQuit() = 0;
    // The system suspends: video surfaces close or pause; nothing resumes on wake.
    virtual QCoro::Task<> quiesce() = 0;
    // The full-window player for a finished download.
    virtual void openPlayerScreen(const DownloadEntity& download) = 0;
};

} // namespace korvel
