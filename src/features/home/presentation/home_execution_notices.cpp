/*
 * Turns the execution engine's signals into toasts and into clearing the URL field. The
 * connections are tied to the caller's context object and hold the prompter and controller by
 * shared pointer, so both stay alive as long as the connections do.
 */
#include "features/home/presentation/home_execution_notices.h"

#include "features/executions/data/execution_engine.h"
#include "features/url_intake/presentation/home_download_controller.h"

#include <chrono>

namespace korvel {

namespace {

// The live watch prompt stays long enough to reach its settings action.
constexpr std::chrono::milliseconds kLiveWatchPromptDuration{8000};

} // namespace

void bindExecutionNotices(ExecutionEngine& engine, const QObject* context,
                          std::shared_ptr<HomeDownloadPrompter> prompter,
                          std::shared_ptr<HomeDownloadController> controller)
{
    QObject::connect(&engine, &ExecutionEngine::playlistAccepted, context, [controller](const QString& sourceUrl) {
        controller->clearUrlInputForCompletedRequest(sourceUrl);
    });
    // The engine's message fills a placeholder of the general error text here, whereas
    // `selectionFailed` below carries a translation key that is the toast's text itself.
    QObject::connect(&engine, &ExecutionEngine::acceptFailed, context, [prompter](const QString& message) {
        prompter->toast(ToastKind::error, QStringLiteral("common.error"), {{QStringLiteral("message"), message}});
    });
    QObject::connect(&engine, &ExecutionEngine::selectionFailed, context,
                     [prompter](const QString& messageKey) { prompter->toast(ToastKind::error, messageKey); });
    const QPointer<ExecutionEngine> source(&engine);
    QObject::connect(&engine, &ExecutionEngine::selectionAccepted, context,
                     [prompter, controller, source](int count, bool clearInput, bool needsLaunchAtLogin) {
                         if (clearInput)
                             controller->setUrlText(QString());
                         // The launch-at-login prompt replaces the success toast instead of
                         // following it: an accepted selection of 3 shows either the count "3" or
                         // the prompt.
                         if (!needsLaunchAtLogin) {
                             prompter->toast(ToastKind::success, QStringLiteral("mixedBatch.addedToHistory"),
                                             {{QStringLiteral("count"), QString::number(count)}});
                             return;
                         }
                         if (!source)
                             return;
                         // The button captures what `launchAtLogin()` returns now, so pressing it
                         // later does not go through the engine pointer again.
                         prompter->actionToast(ToastKind::info, QStringLiteral("floatingCapture.liveWatchNeedsRunning"),
                                               {{QStringLiteral("appName"), source->productName()}},
                                               QStringLiteral("floatingCapture.openSettings"),
                                               [notice = source->launchAtLogin()] { notice->openStartupSettings(); },
                                               kLiveWatchPromptDuration);
                     });
}

} // namespace korvel
