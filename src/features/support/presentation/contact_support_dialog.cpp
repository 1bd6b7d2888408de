#include "features/support/presentation/contact_support_dialog.h"

#include "core/ui/quick/overlay_parent.h"
#include "features/support/domain/support_report.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <qcorosignal.h>
#include <stdexcept>

namespace korvel {

QString ContactSupportDialog::reportText(const SupportReport& report, const std::optional<QString>& failingUrl)
{
    QString text = report.toPlainText();
    if (failingUrl && !failingUrl->isEmpty())
        text += QStringLiteral("\nURL: ") + *failingUrl;
    return text;
}

QCoro::Task<void> ContactSupportDialog::show(QObject* context, SupportReport report, Options options,
                                             std::optional<QString> failingUrl, std::optional<QString> initialSubject)
{
    QQmlEngine* engine = qmlEngine(context);
    QQuickItem* parent = overlayParent(context);
    if (!engine || !parent)
        throw std::invalid_argument("the contact-support dialog needs a view made by the QML engine");
    const QString subject =
        initialSubject.value_or(QCoreApplication::translate("contactSupport", "Support request"));
    auto* model = new ContactSupportModel(options.recipient, subject, reportText(report, failingUrl),
                                          std::move(options.openUrl));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Support/ContactSupportDialog.qml")));
    QPointer<QObject> dialog = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model)},
         {QStringLiteral("parent"), QVariant::fromValue<QObject*>(parent)}});
    if (!dialog) {
        delete model;
        throw std::runtime_error(("the contact-support dialog could not be made: " + component.errorString()).toStdString());
    }
    // The window owns the dialog; when the window goes first, the dialog
    // counts as closed. The model outlives the dialog's bindings to it.
    dialog->setParent(parent);
    QObject::connect(dialog, &QObject::destroyed, model, &ContactSupportModel::cancel);
    QMetaObject::invokeMethod(dialog, "open");
    co_await qCoro(model, &ContactSupportModel::closed);
    if (dialog) {
        QObject::connect(dialog, &QObject::destroyed, model, &QObject::deleteLater);
        dialog->deleteLater();
    } else {
        model->deleteLater();
    }
}

} // namespace korvel
