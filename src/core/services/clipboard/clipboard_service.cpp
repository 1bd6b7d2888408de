/*
 * Implements the clipboard service on Qt's QClipboard and offers it through a provider that builds
 * it as a shared object.
 */
#include "core/services/clipboard/clipboard_service.h"

#include "core/logging/app_logger.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korvel {

namespace {

class SystemClipboard final : public ClipboardService {
public:
    // There is no co_await here and a QCoro task starts running at once, so the work is done
    // before the call returns.
    QCoro::Task<bool> setText(QString text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) {
            appLogger().warning(QStringLiteral("Could not copy %1 characters: no clipboard").arg(text.size()));
            co_return false;
        }
        clipboard->setText(text);
        co_return true;
    }
};

} // namespace

const Provider<ClipboardService> clipboardServiceProvider(
    QStringLiteral("clipboardServiceProvider"),
    [](ProviderRef&) -> std::shared_ptr<ClipboardService> { return std::make_shared<SystemClipboard>(); });

} // namespace korvel
