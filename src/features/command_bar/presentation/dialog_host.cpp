/*
 * Turns a bare QML file name into this module's resource URL and leaves the showing to
 * runDialogFrom.
 */
#include "features/command_bar/presentation/dialog_host.h"

namespace korvel {

QCoro::Task<> runDialog(QPointer<QObject> context, QString qmlFile, DialogModel* model, QVariantMap properties)
{
    return runDialogFrom(std::move(context), QUrl(QStringLiteral("qrc:/qt/qml/Korvel/CommandBar/") + qmlFile), model,
                         std::move(properties));
}

} // namespace korvel
