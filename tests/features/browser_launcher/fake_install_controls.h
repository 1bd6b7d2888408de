/*
 * Stands in for the install controller: presses are only counted or recorded, and the state
 * changes only when a test changes it. A press therefore never moves the page to another phase by
 * itself.
 */
#pragma once

#include "features/browser/domain/browser_release_error.h"
#include "features/browser/domain/korvel_browser_install_controls.h"

#include <QList>

namespace korvel::test {

// The controller as the page sees it, with every press counted.
class FakeInstallControls final : public korvel::browser::KorvelBrowserInstallControls {
public:
    korvel::browser::KorvelBrowserInstallState current;
    int refreshes = 0, installs = 0, updates = 0, cancels = 0;
    // One entry for each open or openIfInstalled call, in order, with nullopt when no link was
    // given. The entry is added before the throw, so failed attempts are counted too.
    QList<std::optional<QString>> opened;
    bool openFails = false;
    // What openIfInstalled answers when it does not fail.
    bool installed = true;

    const korvel::browser::KorvelBrowserInstallState& state() const override { return current; }
    // Stores the state before the signal, so a listener that calls state() in its handler reads
    // the new one.
    void set(const korvel::browser::KorvelBrowserInstallState& state) {
        current = state;
        Q_EMIT stateChanged();
    }
    QCoro::Task<> refresh() override {
        ++refreshes;
        co_return;
    }
    QCoro::Task<> install() override {
        ++installs;
        co_return;
    }
    QCoro::Task<> update() override {
        ++updates;
        co_return;
    }
    QCoro::Task<> cancel() override {
        ++cancels;
        co_return;
    }
    QCoro::Task<> open(std::optional<QString> url) override {
        opened.append(url);
        if (openFails)
            throw korvel::browser::BrowserReleaseError("browser_authenticode_untrusted");
        co_return;
    }
    QCoro::Task<bool> openIfInstalled(std::optional<QString> url) override {
        opened.append(url);
        if (openFails)
            throw korvel::browser::BrowserReleaseError("browser_authenticode_untrusted");
        co_return installed;
    }
};

} // namespace korvel::test
