#pragma once

#include "core/ui/app_snack_bar.h"
#include "features/url_intake/domain/start_notices.h"

#include <functional>

namespace korvel {

// Notices on the main window's snack bar, in the current language; nothing
// shows while the window has none.
class SnackBarNotices final : public StartNotices {
public:
    using SnackBarSource = std::function<AppSnackBar*()>;

    explicit SnackBarNotices(SnackBarSource snackBar);

    void toast(ToastKind kind, const QString& key, const Arguments& arguments = {}) override;

    // The snack bar's kind for a notice, and the text of a key with its arguments.
    static AppSnackBar::Kind kindOf(ToastKind kind);
    static QString text(const QString& key, const Arguments& arguments);

private:
    SnackBarSource m_snackBar;
};

} // namespace korvel
