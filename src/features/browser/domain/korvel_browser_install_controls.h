#pragma once

#include "features/browser/domain/browser_install_state.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace korvel::browser {

// What a screen reads and presses of the companion browser's installation.
class KorvelBrowserInstallControls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const KorvelBrowserInstallState& state() const = 0;
    virtual QCoro::Task<> refresh() = 0;
    // Returns once the install has started; its states follow.
    virtual QCoro::Task<> install() = 0;
    virtual QCoro::Task<> update() = 0;
    virtual QCoro::Task<> cancel() = 0;
    virtual QCoro::Task<> open(std::optional<QString> url) = 0;
    // False when no release is installed; every other failure is thrown.
    virtual QCoro::Task<bool> openIfInstalled(std::optional<QString> url) = 0;

Q_SIGNALS:
    void stateChanged();
};

} // namespace korvel::browser
