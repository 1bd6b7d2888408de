/*
 * Picks the path for video frames by going through the reasons against OpenGL; the first that
 * applies is returned with the software path.
 */
#include "features/player/data/render_path.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace korvel {

RenderPathChoice chooseRenderPath(bool hardwareAcceleratedOutput)
{
    const QByteArray forced = qgetenv("KORVEL_PLAYER_RENDER");
    if (forced == "software")
        return {RenderPath::software, QStringLiteral("KORVEL_PLAYER_RENDER asks for it")};
    if (!hardwareAcceleratedOutput)
        return {RenderPath::software, QStringLiteral("hardware-accelerated output is off")};
    // "opengl" skips only the two scene graph checks: output without hardware acceleration or a
    // missing shared context still leads to software. An unset variable or another value leaves
    // the checks in place.
    if (forced != "opengl") {
        if (QQuickWindow::sceneGraphBackend() == QLatin1String("software"))
            return {RenderPath::software, QStringLiteral("the scene graph renders in software")};
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
            return {RenderPath::software, QStringLiteral("the scene graph does not run on OpenGL")};
    }
    if (!QOpenGLContext::globalShareContext())
        return {RenderPath::software, QStringLiteral("no OpenGL context is shared with the scene graph")};
    return {RenderPath::openGl, QString()};
}

} // namespace korvel
