#include "features/browser/data/korvel_browser_install_controller.h"

#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/browser/domain/browser_release_error.h"
#include "features/browser/data/korvel_browser_installer.h"

namespace korvel::browser {

KorvelBrowserInstallController::KorvelBrowserInstallController(
    std::shared_ptr<KorvelBrowserInstaller> installer, std::shared_ptr<BrowserDestinationOpener> destination,
    QObject* parent)
    : KorvelBrowserInstallControls(parent)
    , m_installer(std::move(installer))
    , m_destination(requiredPort(std::move(destination), "KorvelBrowserInstallController", "destination")) {}

KorvelBrowserInstallController::~KorvelBrowserInstallController() {
    ++m_generation;
    m_installer->cancel();
}

void KorvelBrowserInstallController::publish(const KorvelBrowserInstallState& state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

bool KorvelBrowserInstallController::installing() const {
    return m_state.phase == KorvelBrowserInstallPhase::checking ||
           m_state.phase == KorvelBrowserInstallPhase::downloading ||
           m_state.phase == KorvelBrowserInstallPhase::installing;
}

QCoro::Task<> KorvelBrowserInstallController::refresh() {
    const Lifetime life(this);
    publish(KorvelBrowserInstallState{});
    const std::shared_ptr<KorvelBrowserInstaller> installer = m_installer;
    const KorvelBrowserInstallState inspected = co_await installer->inspect();
    if (!life)
        co_return;
    publish(inspected);
    if (inspected.phase != KorvelBrowserInstallPhase::ready)
        co_return;
    const KorvelBrowserInstallState checked = co_await installer->checkForUpdate(inspected);
    if (!life)
        co_return;
    publish(checked);
}

QCoro::Task<> KorvelBrowserInstallController::install() {
    if (installing())
        co_return;
    const int generation = ++m_generation;
    publish(KorvelBrowserInstallState{});
    detach(runInstall(generation), this);
}

QCoro::Task<> KorvelBrowserInstallController::runInstall(int generation) {
    const Lifetime life(this);
    const std::shared_ptr<KorvelBrowserInstaller> installer = m_installer;
    // Held by name: a callback built inside the awaited call would be a
    // temporary of the await.
    std::function<void(const KorvelBrowserInstallState&)> listen =
        [this, life, generation](const KorvelBrowserInstallState& state) {
            if (life && generation == m_generation)
                publish(state);
        };
    // A cancel or a newer install stops this one, even after an inspect
    // cleared the installer's cancellation flag.
    std::function<bool()> wanted = [this, life, generation] { return life && generation == m_generation; };
    auto installing = installer->install(std::move(listen), std::move(wanted));
    co_await std::move(installing);
}

QCoro::Task<> KorvelBrowserInstallController::cancel() {
    const Lifetime life(this);
    ++m_generation;
    m_installer->cancel();
    const std::shared_ptr<KorvelBrowserInstaller> installer = m_installer;
    const KorvelBrowserInstallState inspected = co_await installer->inspect();
    if (!life)
        co_return;
    publish(inspected);
}

QCoro::Task<> KorvelBrowserInstallController::open(std::optional<QString> url) {
    const std::shared_ptr<KorvelBrowserInstaller> installer = m_installer;
    co_await installer->open(std::move(url));
}

QCoro::Task<bool> KorvelBrowserInstallController::openIfInstalled(std::optional<QString> url) {
    const std::shared_ptr<KorvelBrowserInstaller> installer = m_installer;
    std::exception_ptr failure;
    try {
        co_await installer->open(std::move(url));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    try {
        std::rethrow_exception(failure);
    } catch (const BrowserReleaseError& error) {
        if (error.code() != QLatin1String("browser_not_installed"))
            throw;
    }
    co_return false;
}

void KorvelBrowserInstallController::showBrowser() { m_destination->showBrowser(); }

std::optional<qint64> KorvelBrowserInstallController::availableUpdateSequence() const {
    if (m_state.phase != KorvelBrowserInstallPhase::updateAvailable)
        return std::nullopt;
    return m_state.availableReleaseSequence;
}

} // namespace korvel::browser
