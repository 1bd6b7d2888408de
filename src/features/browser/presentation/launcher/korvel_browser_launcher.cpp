/*
 * Presents the install controls' state to QML and turns button presses into calls on those
 * controls. Each state change is mapped by launcherStatusFor() into a cached status, from which
 * title, tone, bar and buttons are read, while the progress figures are read straight from the
 * controls. Presses start detached coroutines, whose effect on the installation comes back as
 * further state changes.
 */
#include "features/browser/presentation/launcher/korvel_browser_launcher.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/browser/domain/browser_pending_chromium_url.h"
#include "features/browser/domain/korvel_browser_install_controls.h"

#include <QVariantMap>

namespace korvel::browser {

// The status initialiser reads the controls member, so that member has to stay declared before the
// status.
KorvelBrowserLauncher::KorvelBrowserLauncher(std::shared_ptr<KorvelBrowserInstallControls> controls,
                                             std::shared_ptr<BrowserPendingChromiumUrl> pending, QObject* parent)
    : QObject(parent)
    , m_controls(requiredPort(std::move(controls), "KorvelBrowserLauncher", "install controls"))
    , m_pending(requiredPort(std::move(pending), "KorvelBrowserLauncher", "pending link"))
    , m_status(launcherStatusFor(m_controls->state())) {
    connect(m_controls.get(), &KorvelBrowserInstallControls::stateChanged, this, [this] {
        // Recomputed before the signal goes out, because bindings read the properties again as
        // soon as it arrives.
        m_status = launcherStatusFor(m_controls->state());
        Q_EMIT changed();
    });
}

KorvelBrowserLauncher::~KorvelBrowserLauncher() = default;

KorvelBrowserLauncher::Tone KorvelBrowserLauncher::tone() const {
    switch (m_status.tone) {
    case LauncherTone::accent:
        return Tone::Accent;
    case LauncherTone::secondary:
        return Tone::Secondary;
    case LauncherTone::success:
        return Tone::Success;
    case LauncherTone::warning:
        return Tone::Warning;
    case LauncherTone::error:
        return Tone::Error;
    }
    // Reached only by a value outside the enumerators; it falls back to the default tone of a
    // status.
    return Tone::Accent;
}

KorvelBrowserLauncher::Bar KorvelBrowserLauncher::bar() const {
    switch (m_status.bar) {
    case LauncherBar::none:
        return Bar::None;
    case LauncherBar::determinate:
        return Bar::Determinate;
    case LauncherBar::indeterminate:
        return Bar::Indeterminate;
    }
    return Bar::None;
}

double KorvelBrowserLauncher::progress() const { return m_controls->state().progress(); }
int KorvelBrowserLauncher::percentage() const { return m_controls->state().percentage(); }
QString KorvelBrowserLauncher::downloaded() const { return launcherByteCount(m_controls->state().downloadedBytes); }
QString KorvelBrowserLauncher::total() const { return launcherByteCount(m_controls->state().totalBytes); }

QVariantList KorvelBrowserLauncher::actions() const {
    QVariantList list;
    for (const LauncherAction& action : m_status.actions)
        list.append(QVariantMap{{QStringLiteral("action"), action.action},
                                {QStringLiteral("labelKey"), action.labelKey},
                                {QStringLiteral("icon"), action.icon},
                                {QStringLiteral("style"), action.style},
                                {QStringLiteral("objectName"), action.objectName}});
    return list;
}

void KorvelBrowserLauncher::setShown(bool shown) {
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

// The names are those launcherStatusFor() puts in its actions, so a new action needs a branch here
// too. A retry is simply another install.
void KorvelBrowserLauncher::press(const QString& action) {
    const std::shared_ptr<KorvelBrowserInstallControls> controls = m_controls;
    if (action == QLatin1String("install") || action == QLatin1String("retry"))
        detach(controls->install(), this);
    else if (action == QLatin1String("update"))
        detach(controls->update(), this);
    else if (action == QLatin1String("cancel"))
        detach(controls->cancel(), this);
    else if (action == QLatin1String("open"))
        detach(openBrowser(), this);
    else
        appLogger().warning(QStringLiteral("[BrowserLauncher] Unknown action refused: ") + action);
}

QCoro::Task<> KorvelBrowserLauncher::openBrowser() {
    const Lifetime life(this);
    // Both pointers are copied into the coroutine frame, since the launcher may be destroyed while
    // the open is pending.
    const std::shared_ptr<KorvelBrowserInstallControls> controls = m_controls;
    const std::shared_ptr<BrowserPendingChromiumUrl> pending = m_pending;
    auto opening = controls->open(pending->state());
    const auto opened = co_await caught(std::move(opening));
    // Nothing of this object may be touched once it is gone, and the pending link is then left as
    // it was.
    if (!life)
        co_return;
    if (opened.isSuccess()) {
        // The link is dropped only after a successful open, so a failed one keeps it for the next
        // try.
        pending->set(std::nullopt);
        co_return;
    }
    if (!m_shown)
        co_return;
    Q_EMIT openFailed();
    // The installation's state is refreshed after the failure, so the page can follow what is
    // found.
    detach(controls->refresh(), this);
}

} // namespace korvel::browser
