/*
 * Connects four signals of the execution engine to feedback for the user. A refusal becomes an
 * error toast, an accepted playlist clears the URL field, and an accepted selection goes on to
 * selectionAccepted, which picks either a success toast or a prompt with an action. No state
 * changes here after construction; the outcome depends on the signal's arguments.
 */
#include "features/url_intake/presentation/execution_acceptance_notices.h"

#include "core/utils/required_port.h"
#include "features/executions/domain/execution_engine_port.h"
#include "features/download_submission/domain/start_notices.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "features/url_intake/presentation/url_field.h"

#include <chrono>

namespace korvel {

namespace {

// The live watch prompt stays long enough to reach its settings action.
constexpr std::chrono::milliseconds kLiveWatchPromptDuration{8000};

} // namespace

ExecutionAcceptanceNotices::ExecutionAcceptanceNotices(ExecutionEnginePort& engine,
                                                       std::shared_ptr<StartNotices> notices,
                                                       std::shared_ptr<IntakePrompter> prompter,
                                                       UrlField& field, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_notices(requiredPort(std::move(notices), "ExecutionAcceptanceNotices", "StartNotices"))
    , m_prompter(requiredPort(std::move(prompter), "ExecutionAcceptanceNotices", "IntakePrompter"))
    , m_field(field) {
    // Passing this as the context ends each connection with the object, so no lambda runs on a
    // dead one.
    connect(&engine, &ExecutionEnginePort::playlistAccepted, this,
            [this](const QString& sourceUrl) { m_field.clearIfHolds(sourceUrl); });
    // This signal brings ready text, which becomes an argument of a general error key;
    // selectionFailed below brings a translation key that is used as it is.
    connect(&engine, &ExecutionEnginePort::acceptFailed, this, [this](const QString& message) {
        m_notices->toast(ToastKind::error, QStringLiteral("common.error"), {{QStringLiteral("message"), message}});
    });
    connect(&engine, &ExecutionEnginePort::selectionFailed, this,
            [this](const QString& messageKey) { m_notices->toast(ToastKind::error, messageKey); });
    connect(&engine, &ExecutionEnginePort::selectionAccepted, this, &ExecutionAcceptanceNotices::selectionAccepted);
}

void ExecutionAcceptanceNotices::selectionAccepted(int count, bool clearInput, bool needsLaunchAtLogin) {
    if (clearInput)
        m_field.setText(QString());
    // One selection gets one message: when the launch-at-login prompt is due, the success toast
    // and its count are left out.
    if (!needsLaunchAtLogin) {
        m_notices->toast(ToastKind::success, QStringLiteral("mixedBatch.addedToHistory"),
                         {{QStringLiteral("count"), QString::number(count)}});
        return;
    }
    // The action holds what launchAtLogin returned now and not this object, so a later click does
    // not reach into it.
    m_prompter->actionToast(ToastKind::info, QStringLiteral("floatingCapture.liveWatchNeedsRunning"),
                            {{QStringLiteral("appName"), m_engine.productName()}},
                            QStringLiteral("floatingCapture.openSettings"),
                            [notice = m_engine.launchAtLogin()] { notice->openStartupSettings(); },
                            kLiveWatchPromptDuration);
}

} // namespace korvel
