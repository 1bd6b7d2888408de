/*
 * Runs a QML dialog as a coroutine, from its creation to its deletion, around a model that ends
 * once. runDialogFrom() opens the dialog and suspends until the model sends finished(). A dialog
 * destroyed early reaches the same point through dismiss(), so both ways resume the coroutine.
 */
#include "core/ui/dialog_model.h"

#include "core/ui/quick/overlay_parent.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <qcorosignal.h>
#include <stdexcept>

namespace korvel {

void DialogModel::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that calls finish() again returns at once.
    m_finished = true;
    Q_EMIT finished();
}

QCoro::Task<> runDialogFrom(QPointer<QObject> context, QUrl source, DialogModel* model, QVariantMap properties)
{
    QPointer<DialogModel> guard(model);
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    QQuickItem* parent = context ? overlayParent(context) : nullptr;
    if (!engine || !parent) {
        // With nowhere to show the dialog, the caller still gets a finished model, as after a
        // cancel.
        model->dismiss();
        co_return;
    }
    QQmlComponent component(engine, source);
    properties.insert(QStringLiteral("model"), QVariant::fromValue<QObject*>(model));
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject*>(parent));
    QPointer<QObject> dialog = component.beginCreate(engine->rootContext());
    if (!dialog)
        throw std::runtime_error(("a dialog could not be made: " + component.errorString()).toStdString());
    // Popups take the window's item as parent; system dialogs have none.
    QVariantMap accepted;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (dialog->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            accepted.insert(it.key(), it.value());
    }
    // Between beginCreate() and completeCreate(), so the values are in place before creation
    // completes.
    component.setInitialProperties(dialog, accepted);
    component.completeCreate();
    dialog->setParent(parent);
    // The window owns the dialog; when it goes first the dialog counts as dismissed.
    QObject::connect(dialog, &QObject::destroyed, model, &DialogModel::dismiss);
    QMetaObject::invokeMethod(dialog, "open");
    // open() may already have finished the model; waiting for a signal that has been sent would
    // never end.
    if (!model->isFinished())
        co_await qCoro(model, &DialogModel::finished);
    if (dialog) {
        // Keeps the deletion below from calling dismiss(). The model may be gone by now, hence the
        // guard.
        if (guard)
            QObject::disconnect(dialog, nullptr, guard, nullptr);
        dialog->deleteLater();
    }
}

} // namespace korvel
