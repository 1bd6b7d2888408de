#pragma once

#include <QCoroTask>
#include <QObject>
#include <QList>
#include <functional>
#include <optional>

namespace korvel {

// Decides whether the native window's own caption surface may be on: only
// while the shell with its top strip is what the user sees (one root route,
// nothing pushed over it, the shell surface exposed). Switch requests are
// sent strictly one after another, and only when the decision changes.
class NativeCaptionSurfaceObserver final : public QObject {
    Q_OBJECT
public:
    using Route = const void*;
    using Switch = std::function<QCoro::Task<>(bool on)>;

    explicit NativeCaptionSurfaceObserver(Switch captionSurfaceSwitch, QObject* parent = nullptr);

    void didPush(Route route);
    void didPop(Route route);
    void didReplace(Route newRoute, Route oldRoute);
    void setShellSurfaceExposed(bool exposed);

    std::optional<bool> lastRequested() const { return m_lastRequested; }
    bool shellSurfaceExposed() const { return m_exposed; }

private:
    void sync();
    QCoro::Task<> drain();

    Switch m_switch;
    QList<Route> m_routes;
    Route m_root = nullptr;
    bool m_exposed = true;
    std::optional<bool> m_lastRequested;
    QList<bool> m_pending;
    bool m_draining = false;
};

} // namespace korvel
