#pragma once

#include "core/ui/dialog_model.h"

namespace korvel {

// Shows a dialog of this module over the window of `context` (see
// runDialogFrom).
QCoro::Task<> runDialog(QPointer<QObject> context, QString qmlFile, DialogModel* model,
                        QVariantMap properties = {});

} // namespace korvel
