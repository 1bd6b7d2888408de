#pragma once

#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "features/download_submission/domain/start_notices.h"

#include <memory>

namespace korvel {

// Notices on the main window's snack bar, in the current language; nothing
// shows while the window has none.
class SnackBarNotices final : public StartNotices {
public:
    // Throws std::invalid_argument without a host.
    explicit SnackBarNotices(std::shared_ptr<const SnackBarHost> host);

    void toast(ToastKind kind, const QString& key, const Arguments& arguments = {}) override;

    // The snack bar's kind for a notice, and the text of a key with its arguments.
    static AppSnackBar::Kind kindOf(ToastKind kind);
    static QString text(const QString& key, const Arguments& arguments);

private:
    std::shared_ptr<const SnackBarHost> m_host;
};

} // namespace korvel
