/*
 * Names the object a detached task works for and logs the exception that ended the task under that
 * name.
 */
#include "core/utils/async/detach.h"

#include "core/logging/app_logger.h"

#include <QMetaObject>

namespace korvel::detail {

// detach() calls this before the task starts, since the object may be gone when the failure is
// logged. An object named "main" gives its class name followed by "/main".
QString detachedOwnerName(const QObject* context)
{
    if (!context)
        return QStringLiteral("(no owner)");
    QString name = QString::fromLatin1(context->metaObject()->className());
    if (!context->objectName().isEmpty())
        name += QLatin1Char('/') + context->objectName();
    return name;
}

void reportDetachedFailure(const QString& owner, bool ownerAlive, std::exception_ptr error)
{
    QString message = QStringLiteral("Background task of %1 failed").arg(owner);
    if (!ownerAlive)
        message += QStringLiteral(" after its owner was destroyed");
    appLogger().error(message, LogError(error));
}

} // namespace korvel::detail
