/*
 * Creates a QML dialog around a controller and opens it, or throws and deletes the controller.
 * createDialog() does the work and openControllerDialog() adds the cleanup, so a caller must not
 * touch the controller after an exception.
 */
#include "core/ui/quick/controller_dialog.h"

#include "core/ui/quick/overlay_parent.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

QPointer<QObject> createDialog(QObject* context, const QUrl& url, QObject* controller, const QString& property) {
    QQmlEngine* engine = qmlEngine(context);
    QQuickItem* parent = overlayParent(context);
    if (!engine || !parent)
        throw std::invalid_argument("a dialog needs a view made by the QML engine");
    QQmlComponent component(engine, url);
    // Qt 6.4 crashes when asked to create from a component that did not load.
    if (!component.isReady())
        throw std::runtime_error(("the dialog could not be made: " + component.errorString()).toStdString());
    QPointer<QObject> dialog =
        component.createWithInitialProperties({{property, QVariant::fromValue(controller)},
                                               {u"parent"_s, QVariant::fromValue<QObject*>(parent)}});
    if (!dialog)
        throw std::runtime_error(("the dialog could not be made: " + component.errorString()).toStdString());
    // The window's item now owns the dialog and takes it along when destroyed; the returned
    // QPointer then becomes null.
    dialog->setParent(parent);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

} // namespace

QPointer<QObject> openControllerDialog(QObject* context, const QUrl& url, QObject* controller,
                                       const QString& property) {
    try {
        return createDialog(context, url, controller, property);
    } catch (...) {
        // createDialog() throws only while it has no dialog to return, so none is left open with
        // the pointer deleted here.
        delete controller;
        throw;
    }
}

} // namespace korvel
