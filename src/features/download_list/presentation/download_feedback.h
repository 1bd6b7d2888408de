#pragma once

#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "features/downloads/presentation/downloads_state.h"

#include <QPointer>
#include <memory>

namespace korvel {

// Toasts of the list's commands. A command shows its outcome only while the
// view that started it is still there; its work completes either way.
class DownloadFeedback {
public:
    // The host is asked for its snack bar at each toast: a window without
    // one shows nothing.
    explicit DownloadFeedback(std::shared_ptr<const SnackBarHost> host);

    // Shows the toast when `view` is still alive; answers its generation, or -1.
    int show(const QPointer<QObject>& view, AppSnackBar::Kind kind, const QString& message,
             const QString& actionLabel = {}, AppSnackBar::Action action = {},
             std::optional<std::chrono::milliseconds> duration = std::nullopt) const;
    // Closes the toast of that generation if it is still the one on screen.
    void dismiss(int generation) const;

    // The state's error text, or the translation of `fallbackKey`.
    static QString errorOr(const DownloadsState& state, const QString& fallbackKey);
    static QString text(const UserText& text);
    static QString partialFailure(int succeeded, int failed);

private:
    std::shared_ptr<const SnackBarHost> m_host;
};

} // namespace korvel
