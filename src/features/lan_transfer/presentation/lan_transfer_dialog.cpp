/*
 * Builds the controller, hands it to the QML dialog, starts the transfer if the controller is
 * still there, and then waits for the dialog to close.
 */
#include "features/lan_transfer/presentation/lan_transfer_dialog.h"

#include "core/ui/quick/controller_dialog.h"
#include "core/utils/async/detach.h"
#include "features/lan_transfer/presentation/lan_transfer_controller.h"

namespace korvel {

QCoro::Task<> showLanTransferDialog(QObject* context, QList<qint64> downloadIds,
                                    std::shared_ptr<LanTransferService> service, std::shared_ptr<TimerSource> timers) {
    auto* controller = new LanTransferController(std::move(service), std::move(downloadIds), std::move(timers));
    const QPointer<LanTransferController> opened(controller);
    auto running = runControllerDialog(context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/LanTransfer/LanTransferDialog.qml")),
                                       controller, &LanTransferController::dispose, &LanTransferController::disposed);
    // A dialog that could not open took its controller with it.
    if (opened)
        detach(opened->start(), opened.data());
    // Awaited last: waiting before start() would hold the session back until the dialog had
    // already closed.
    co_await std::move(running);
}

} // namespace korvel
