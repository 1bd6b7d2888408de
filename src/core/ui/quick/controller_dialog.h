#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <qcorosignal.h>

namespace korvel {

// Opens the dialog of `url` over the window of `context` (an item or a window
// made by the QML engine) with `controller` as its property of that name, and
// calls its open(). Throws when the context has no QML window or the file does
// not load, and then deletes the controller, which nothing else would.
QPointer<QObject> openControllerDialog(QObject* context, const QUrl& url, QObject* controller,
                                       const QString& property = QStringLiteral("controller"));

// Opens the dialog and completes once the controller has sent `closed`; a
// dialog destroyed first calls `close` on the controller. The dialog and the
// controller go afterwards, in that order.
template <class Controller, class Close, class Closed>
QCoro::Task<> runControllerDialog(QObject* context, QUrl url, Controller* controller, Close close, Closed closed,
                                  QString property = QStringLiteral("controller")) {
    const QPointer<QObject> dialog = openControllerDialog(context, url, controller, property);
    QObject::connect(dialog, &QObject::destroyed, controller, close);
    co_await qCoro(controller, closed);
    if (dialog) {
        QObject::connect(dialog, &QObject::destroyed, controller, &QObject::deleteLater);
        dialog->deleteLater();
    } else {
        controller->deleteLater();
    }
}

} // namespace korvel
