#include "features/vault/presentation/vault_dialogs.h"

#include "core/ui/quick/overlay_parent.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/presentation/vault_setup_controller.h"
#include "features/vault/presentation/vault_unlock_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <qcorosignal.h>
#include <stdexcept>

namespace korvel::vault {

using namespace Qt::Literals::StringLiterals;

namespace {

// Opens a dialog of this module over the parent with its controller; both go
// once the dialog has closed.
QPointer<QObject> openDialog(QObject* context, const QString& file, QObject* controller) {
    QQmlEngine* engine = qmlEngine(context);
    QQuickItem* parent = overlayParent(context);
    if (!engine || !parent)
        throw std::invalid_argument("the vault dialogs need a view made by the QML engine");
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Korvel/Vault/"_s + file));
    // Qt 6.4 crashes when asked to create from a component that did not load.
    if (!component.isReady())
        throw std::runtime_error(
            ("the vault dialog could not be made: " + component.errorString()).toStdString());
    QPointer<QObject> dialog =
        component.createWithInitialProperties({{u"controller"_s, QVariant::fromValue(controller)},
                                               {u"parent"_s, QVariant::fromValue<QObject*>(parent)}});
    if (!dialog)
        throw std::runtime_error(
            ("the vault dialog could not be made: " + component.errorString()).toStdString());
    dialog->setParent(parent);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

template <class Controller>
QCoro::Task<> runDialog(QObject* context, const QString& file, Controller* controller) {
    const QPointer<QObject> dialog = openDialog(context, file, controller);
    QObject::connect(dialog, &QObject::destroyed, controller, &Controller::dismiss);
    co_await qCoro(controller, &Controller::dismissed);
    if (dialog) {
        QObject::connect(dialog, &QObject::destroyed, controller, &QObject::deleteLater);
        dialog->deleteLater();
    } else {
        controller->deleteLater();
    }
}

} // namespace

QmlVaultDialogs::QmlVaultDialogs(QObject* context, std::shared_ptr<VaultNotifier> notifier,
                                 std::shared_ptr<VaultKeyService> keys)
    : m_context(context)
    , m_notifier(std::move(notifier))
    , m_keys(std::move(keys)) {}

bool QmlVaultDialogs::isShown() const {
    return m_context && overlayParent(m_context);
}

QCoro::Task<> QmlVaultDialogs::showSetup() {
    if (!isShown())
        co_return;
    auto* controller = new VaultSetupController(m_notifier, m_keys);
    auto running = runDialog(m_context.data(), u"VaultSetupDialog.qml"_s, controller);
    co_await std::move(running);
}

QCoro::Task<> QmlVaultDialogs::showUnlock() {
    if (!isShown())
        co_return;
    auto* controller = new VaultUnlockController(m_notifier);
    auto running = runDialog(m_context.data(), u"VaultUnlockDialog.qml"_s, controller);
    co_await std::move(running);
}

QCoro::Task<std::optional<VaultState>> ensureVaultUnlocked(std::shared_ptr<VaultNotifier> notifier,
                                                           std::shared_ptr<VaultDialogs> dialogs) {
    using Kind = VaultState::Kind;
    Kind kind = notifier->state().kind;
    if (kind == Kind::setupRequired) {
        auto showing = dialogs->showSetup();
        co_await std::move(showing);
        kind = notifier->state().kind;
    } else if (kind == Kind::locked || kind == Kind::unlocking) {
        if (!dialogs->isShown())
            co_return std::nullopt;
        auto showing = dialogs->showUnlock();
        co_await std::move(showing);
        kind = notifier->state().kind;
    }
    if (kind != Kind::unlocked)
        co_return std::nullopt;
    notifier->touch();
    co_return notifier->state();
}

} // namespace korvel::vault
