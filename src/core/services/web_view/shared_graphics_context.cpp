/*
 * Creates a GL context owned by the application object and registers it as the global share
 * context.
 */
#include "core/services/web_view/shared_graphics_context.h"

#include <QCoreApplication>
#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
// Qt's own setter of the context QOpenGLContext::globalShareContext answers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace korvel {

bool provideSharedGraphicsContext()
{
    if (QOpenGLContext::globalShareContext())
        return true;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    // The application deletes the context at its end; without this reset globalShareContext would
    // answer a dangling pointer.
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    return true;
}

} // namespace korvel
