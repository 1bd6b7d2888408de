/*
 * Fixes the drawing backend through Qt's global settings, which must happen before the application
 * object is made, and afterwards reports what that led to. For OpenGL the report makes the shared
 * context current on a throwaway surface, reads the renderer's name and hands it to the record.
 * For software it repeats the recorded name and touches no GL.
 */
#include "app/scene_graph_start.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace korvel {

namespace {

// Empty when no shared context exists or it cannot be made current.
QString sharedContextRenderer()
{
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    if (!context || !context->isValid())
        return {};
    // A context needs a surface to be current on, and no window is involved here, so an offscreen
    // one with the context's own format stands in.
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return {};
    // glGetString needs a current context and returns the driver's own text, so the name is copied
    // before doneCurrent().
    const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromUtf8(text) : QString();
    context->doneCurrent();
    return renderer;
}

} // namespace

void applySceneGraph(const SceneGraphChoice& choice)
{
    if (choice.graph == SceneGraph::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    else
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString settleSceneGraph(const SceneGraphChoice& choice, const GraphicsRendererRecord& record)
{
    if (choice.graph == SceneGraph::software)
        return QStringLiteral("Scene graph: software (the GL renderer is %1)").arg(choice.recordedRenderer);
    const QString renderer = sharedContextRenderer();
    if (renderer.isEmpty())
        return QStringLiteral("Scene graph: OpenGL (no GL renderer could be read)");
    const bool recorded = record.write(renderer);
    return QStringLiteral("Scene graph: OpenGL (the GL renderer is %1%2)")
        .arg(renderer, recorded ? QString() : QStringLiteral("; it could not be recorded"));
}

} // namespace korvel
