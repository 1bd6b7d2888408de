#pragma once

#include "features/shell/presentation/self_update_port.h"
#include "features/shell/presentation/update_ready_surfaces.h"

#include <QStringList>
#include <functional>

namespace korvel::test {

// A self-update whose answers the test sets; the last watcher's callback is
// kept so the test can announce a change.
struct FakeSelfUpdate final : SelfUpdatePort {
    bool authority = false;
    bool mandatory = false;
    QString version;
    QString checksum;
    int installs = 0;
    std::function<void()> changed;

    QCoro::Task<> checkForUpdatesNow() override { co_return; }
    bool hasInstallAuthority() const override { return authority; }
    bool offerMandatory() const override { return mandatory; }
    QString readyVersion() const override { return version; }
    QString readyChecksum() const override { return checksum; }
    void watchUpdateState(QObject*, std::function<void()> onChange) override { changed = std::move(onChange); }
    QCoro::Task<> installAndRestart() override
    {
        ++installs;
        co_return;
    }
};

// Surfaces that note what was asked of them: "tray <enabled> <visible>",
// "notify" and "dismiss".
struct FakeUpdateReadySurfaces final : UpdateReadySurfaces {
    QStringList steps;
    bool notificationShows = true;

    void setTrayReadyAction(bool enabled, bool visible) override
    {
        steps << QStringLiteral("tray %1 %2").arg(enabled).arg(visible);
    }
    QCoro::Task<bool> showReadyNotification() override
    {
        steps << QStringLiteral("notify");
        co_return notificationShows;
    }
    void dismissReadyNotification() override { steps << QStringLiteral("dismiss"); }
};

} // namespace korvel::test
