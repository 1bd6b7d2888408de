#pragma once

#include "core/utils/async/lifetime.h"
#include "features/browser/data/browser_update_inbox_handler.h"
#include "features/browser/domain/korvel_browser_install_controls.h"

#include <memory>

namespace korvel::browser {

class KorvelBrowserInstaller;

// Brings the Browser destination forward.
class BrowserDestinationOpener {
public:
    virtual ~BrowserDestinationOpener() = default;
    virtual void showBrowser() = 0;
};

// The one place the program learns how the companion browser's installation
// stands and through which it installs, updates, cancels and opens it. At
// most one install runs at a time.
class KorvelBrowserInstallController final : public KorvelBrowserInstallControls, public BrowserUpdateTarget {
    Q_OBJECT
    Q_PROPERTY(korvel::browser::KorvelBrowserInstallState state READ state NOTIFY stateChanged)
public:
    KorvelBrowserInstallController(std::shared_ptr<KorvelBrowserInstaller> installer,
                                   std::shared_ptr<BrowserDestinationOpener> destination, QObject* parent = nullptr);
    ~KorvelBrowserInstallController() override;

    const KorvelBrowserInstallState& state() const override { return m_state; }

    QCoro::Task<> refresh() override;
    QCoro::Task<> install() override;
    QCoro::Task<> update() override { return install(); }
    QCoro::Task<> cancel() override;
    QCoro::Task<> open(std::optional<QString> url) override;
    QCoro::Task<bool> openIfInstalled(std::optional<QString> url) override;

    void showBrowser() override;
    std::optional<qint64> availableUpdateSequence() const override;

private:
    void publish(const KorvelBrowserInstallState& state);
    QCoro::Task<> runInstall(int generation);
    bool installing() const;

    std::shared_ptr<KorvelBrowserInstaller> m_installer;
    std::shared_ptr<BrowserDestinationOpener> m_destination;
    KorvelBrowserInstallState m_state;
    // The install whose states are published; a cancel or a new install
    // moves it on so a stream no one listens to any more stays silent.
    int m_generation = 0;
};

} // namespace korvel::browser
