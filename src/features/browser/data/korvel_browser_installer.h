#pragma once

#include "core/utils/async/lifetime.h"
#include "features/browser/data/browser_install_pointer.h"
#include "features/browser/domain/browser_install_state.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel::browser {

class BrowserArtifactVerifier;
class KorvelBrowserHost;
class HttpKorvelBrowserArtifactSource;

// Installs the companion browser per user beside its earlier releases,
// switches "current.json" to a release only once every check passed, rolls
// back to the previous release when the current one no longer verifies, and
// starts it detached. Every failure of install, inspect and checkForUpdate
// becomes a state with its code.
class KorvelBrowserInstaller {
public:
    struct Collaborators {
        std::shared_ptr<HttpKorvelBrowserArtifactSource> source;
        std::shared_ptr<BrowserArtifactVerifier> verifier;
        std::shared_ptr<KorvelBrowserHost> host;
    };

    // A missing host throws std::invalid_argument naming it.
    explicit KorvelBrowserInstaller(Collaborators collaborators);

    // Publishes each state in turn; the last is ready, notInstalled, error
    // or unsupported. Once `listening` answers false the install stops at its
    // next step as if cancelled, even when a later operation cleared the
    // cancellation flag.
    QCoro::Task<> install(std::function<void(const KorvelBrowserInstallState&)> publish,
                          std::function<bool()> listening = {});
    QCoro::Task<KorvelBrowserInstallState> inspect();
    QCoro::Task<KorvelBrowserInstallState> checkForUpdate(KorvelBrowserInstallState state);
    // Throws std::invalid_argument for a URL that is not http(s) with an
    // authority, "browser_not_installed" without a release, and the
    // verification failure of a release that no longer verifies.
    QCoro::Task<> open(std::optional<QString> url);
    void cancel();

    static QString validatedLaunchUrl(const QString& url);
    static QStringList developmentLaunchArguments(const QString& executable);

private:
    QCoro::Task<> verifyInstalled(InstalledBrowser release);
    QCoro::Task<std::optional<InstalledBrowser>> verifiedFallback(std::optional<InstalledBrowser> current,
                                                                  QString root);
    QCoro::Task<KorvelBrowserInstallState>
    runInstall(const std::function<void(const KorvelBrowserInstallState&)>& publish,
               const std::function<bool()>& listening);
    std::optional<InstalledBrowser> installedUnderDefaultRoot() const;

    Collaborators m_collaborators;
    bool m_cancelled = false;
    LifetimeScope m_scope;
};

} // namespace korvel::browser
