#include "features/support/presentation/contact_support_dialog.h"

#include "core/ui/quick/controller_dialog.h"
#include "features/support/domain/support_report.h"

namespace korvel {

QCoro::Task<void> ContactSupportDialog::show(QObject* context, SupportReport report, ContactSupportModel::Parts parts,
                                             std::optional<QString> failingUrl, std::optional<QString> initialSubject)
{
    auto* model = new ContactSupportModel(std::move(parts), report.toPlainText(), initialSubject.value_or(QString()),
                                          failingUrl.value_or(QString()));
    // When the window goes first, the dialog counts as closed; the model
    // outlives the dialog's bindings to it.
    auto showing = runControllerDialog(context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Support/ContactSupportDialog.qml")),
                                       model, &ContactSupportModel::cancel, &ContactSupportModel::closed,
                                       QStringLiteral("model"));
    co_await std::move(showing);
}

} // namespace korvel
