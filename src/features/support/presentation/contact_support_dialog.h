#pragma once

#include "features/support/presentation/contact_support_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

struct SupportReport;

// The mail to support, opened over the window of `context` (an item or a
// window made by the QML engine); completes when it closes.
namespace ContactSupportDialog {
QCoro::Task<void> show(QObject* context, SupportReport report, ContactSupportModel::Parts parts,
                       std::optional<QString> failingUrl = std::nullopt, std::optional<QString> initialSubject = std::nullopt);
}

} // namespace korvel
