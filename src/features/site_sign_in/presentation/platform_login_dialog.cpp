/*
 * Signs the user in through a chain of awaited steps: an optional explanation, the start of the
 * web view environment, an optional configuration refresh, then the sign-in dialog. The engine and
 * the parent item are held in QPointers and tested again after these waits, because the window can
 * go away while the coroutine is suspended. A dialog is paired with an object whose signal resumes
 * the coroutine, and the destruction of the dialog is passed on to that object, so a vanished
 * dialog also counts as an answer. Both are then released together through dispose.
 */
#include "features/site_sign_in/presentation/platform_login_dialog.h"

#include "core/services/web_view/web_view_environment.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/ui/quick/overlay_parent.h"
#include "core/utils/async/detach.h"
#include "features/browser/presentation/app_web_view_controller.h"
#include "features/site_sign_in/presentation/login_rationale_model.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <qcorosignal.h>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Opens a dialog of this module with its model over the parent; the dialog
// is deleted with its parent or once it has been answered.
QPointer<QObject> openDialog(QQmlEngine* engine, QQuickItem* parent, const QString& file,
                             QVariantMap properties) {
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Korvel/SiteSignIn/"_s + file));
    properties.insert(u"parent"_s, QVariant::fromValue<QObject*>(parent));
    QPointer<QObject> dialog = component.createWithInitialProperties(properties);
    if (!dialog)
        throw std::runtime_error(
            ("the sign-in dialog could not be made: " + component.errorString()).toStdString());
    // The parent property set above places the dialog in the scene; this call gives it a QObject
    // owner, which deletes it along with the parent.
    dialog->setParent(parent);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

// The dialog's QML still refers to the model, so the model goes only after the dialog is
// destroyed. A dialog that is already gone can't emit destroyed any more, so the model is then
// released directly.
void dispose(const QPointer<QObject>& dialog, QObject* model) {
    if (dialog) {
        QObject::connect(dialog, &QObject::destroyed, model, &QObject::deleteLater);
        dialog->deleteLater();
    } else {
        model->deleteLater();
    }
}

QCoro::Task<bool> explain(QQmlEngine* engine, QPointer<QQuickItem> parent, QString properName) {
    auto* model = new LoginRationaleModel(properName);
    const QPointer<QObject> dialog =
        openDialog(engine, parent, u"LoginRationaleDialog.qml"_s, {{u"model"_s, QVariant::fromValue(model)}});
    // Without this, a dialog deleted unanswered would leave the await below waiting. The deletion
    // started by dispose fires it too, but by then proceed has its value.
    QObject::connect(dialog, &QObject::destroyed, model, [model] { model->answer(false); });
    const bool proceed = co_await qCoro(model, &LoginRationaleModel::answered);
    dispose(dialog, model);
    co_return proceed;
}

// The controller's script, run in its web view; an unanswered one counts as
// an empty answer.
QCoro::Task<> answerScript(QPointer<PlatformLoginController> controller, AppWebViewController* webView,
                           int id, QString script) {
    auto running = webView->runJavaScriptReturningResult(std::move(script), std::chrono::seconds(10));
    const std::optional<QVariant> result = co_await std::move(running);
    // The wait can last ten seconds and the controller may be deleted meanwhile; the result is
    // then dropped.
    if (controller)
        controller->scriptFinished(id, result.value_or(QVariant()));
}

} // namespace

QCoro::Task<bool> showPlatformLoginDialog(QObject* context, QString platform, QString loginUrl,
                                          bool explainFirst, PlatformLoginDialogOptions options) {
    QPointer<QQmlEngine> engine = qmlEngine(context);
    QPointer<QQuickItem> parent = overlayParent(context);
    if (!engine || !parent)
        throw std::invalid_argument("the sign-in dialog needs a view made by the QML engine");
    if (explainFirst) {
        auto explaining = explain(engine, parent, PlatformLoginController::properNameOf(platform));
        const bool proceed = co_await std::move(explaining);
        // Declining and losing the window during the explanation end the same way, before the
        // environment is started.
        if (!proceed || !engine || !parent)
            co_return false;
    }
    auto starting = options.environment->init();
    co_await std::move(starting);
    if (options.refreshRemoteConfig && engine && parent) {
        auto refreshing = options.refreshRemoteConfig();
        co_await std::move(refreshing);
    }
    // Covers both waits above. Nothing suspends between this test and openDialog, so the pointers
    // stay valid until the dialog is made.
    if (!engine || !parent)
        co_return false;
    auto* controller = new PlatformLoginController(platform, QUrl(loginUrl), std::move(options.services));
    // The sign-in page has no page-to-app bridge and the web view's own user agent.
    auto* webView =
        new AppWebViewController(*controller, QUrl(loginUrl), *options.environment,
                                 {AppWebViewMode::authentication, QString()}, nullptr, controller);
    QObject::connect(controller, &PlatformLoginController::reloadRequested, webView,
                     &AppWebViewController::reload);
    // The id travels with the script and comes back in scriptFinished, which lets the controller
    // match an answer to its request.
    QObject::connect(controller, &PlatformLoginController::runScript, webView,
                     [controller, webView](int id, const QString& script) {
                         detach(answerScript(controller, webView, id, script), controller);
                     });
    // Opened after the signals are connected, so requests made once the dialog shows already have
    // a receiver.
    const QPointer<QObject> dialog = openDialog(
        engine, parent, u"PlatformLoginDialog.qml"_s,
        {{u"controller"_s, QVariant::fromValue(controller)}, {u"webView"_s, QVariant::fromValue(webView)}});
    // This also runs when dispose deletes the dialog after a finished sign-in, so close has to
    // accept a call at that point.
    QObject::connect(dialog, &QObject::destroyed, controller, &PlatformLoginController::close);
    const bool signedIn = co_await qCoro(controller, &PlatformLoginController::finished);
    dispose(dialog, controller);
    co_return signedIn;
}

} // namespace korvel
