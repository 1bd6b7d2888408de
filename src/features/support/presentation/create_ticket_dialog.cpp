/*
 * Runs the new-ticket dialog on a fresh CreateTicketModel and returns, once it has closed, whether
 * the model reported a created ticket.
 */
#include "features/support/presentation/create_ticket_dialog.h"

#include "core/ui/quick/controller_dialog.h"

namespace korvel {

QCoro::Task<bool> CreateTicketDialog::show(QObject* context, std::shared_ptr<SupportTicketDesk> desk,
                                           std::shared_ptr<SupportScreenActions> notices, CreateTicketModel::Draft draft)
{
    auto* model = new CreateTicketModel(std::move(desk), std::move(notices), std::move(draft));
    // Shared with the lambda, so the flag can be read after the dialog closes without touching the
    // model; it stays false on cancel.
    auto created = std::make_shared<bool>(false);
    QObject::connect(model, &CreateTicketModel::created, [created] { *created = true; });
    auto showing = runControllerDialog(context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Support/CreateTicketDialog.qml")),
                                       model, &CreateTicketModel::cancel, &CreateTicketModel::closed, QStringLiteral("model"));
    co_await std::move(showing);
    co_return *created;
}

} // namespace korvel
