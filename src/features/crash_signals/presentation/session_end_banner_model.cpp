/*
 * Presents the controller's visible card to QML and carries the user's choices back. Sentences and
 * flags are computed from the card on each read, and a single changed signal makes all bindings
 * read again. The model's own state is the log switch, the loaded log and the progress of a send.
 * Preview and send both take the log from logToSend, so the two follow the same rule. Loading and
 * sending are coroutines that check the model is still alive after their wait.
 */
#include "features/crash_signals/presentation/session_end_banner_model.h"

#include "core/l10n/app_localizations.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/crash_signals/presentation/crash_signal_texts.h"

namespace korvel {

SessionEndBannerModel::SessionEndBannerModel(std::shared_ptr<CrashSignalsController> controller, Payload payload,
                                             Actions actions, QObject* parent)
    : QObject(parent)
    , m_controller(std::move(controller))
    , m_payload(std::move(payload))
    , m_actions(std::move(actions))
{
    // The sentences are read from the translations on every look: a new language only has to be announced.
    AppLocalizations::followLanguage(this, [this] { Q_EMIT changed(); });
    connect(m_controller.get(), &CrashSignalsController::stateChanged, this, &SessionEndBannerModel::changed);
}

bool SessionEndBannerModel::isVisible() const
{
    return m_controller->visibleCard().has_value();
}

QString SessionEndBannerModel::crashSentence() const
{
    const auto card = m_controller->visibleCard();
    // A card can exist for interrupted downloads alone; without a crash time the sentence stays
    // empty.
    if (!card || !card->crashAt)
        return {};
    return crashQuitSentence(*card->crashAt, card->again);
}

QString SessionEndBannerModel::interruptedSentence() const
{
    const auto card = m_controller->visibleCard();
    if (!card || card->interruptedIds.isEmpty())
        return {};
    const qint64 n = card->interruptedIds.size();
    return AppLocalizations::cldrPlural(QStringLiteral("signals.crash.interrupted"), n,
                                        {{QStringLiteral("appName"), AppLocalizations::appName()},
                                         {QStringLiteral("n"), QString::number(n)}});
}

bool SessionEndBannerModel::canSendReport() const
{
    const auto card = m_controller->visibleCard();
    return card && card->unsentReport && !card->reportSent;
}

bool SessionEndBannerModel::canResume() const
{
    const auto card = m_controller->visibleCard();
    return card && !card->interruptedIds.isEmpty() && m_actions.resume;
}

QString SessionEndBannerModel::previewText() const
{
    auto report = m_controller->unsentReport();
    if (!report || !m_payload)
        return {};
    // The log is put into the local report before the payload is built, so the preview passes
    // through the same payload function as the rest of the report.
    report->diagnosticLog = logToSend();
    return crashPreviewText(m_payload(*report));
}

std::optional<QString> SessionEndBannerModel::logToSend() const
{
    // An empty log counts as no log, as does one still loading: m_log has no value until the read
    // ends.
    if (m_includeLog && m_log && !m_log->isEmpty())
        return m_log;
    return std::nullopt;
}

void SessionEndBannerModel::setIncludeLog(bool include)
{
    if (include == m_includeLog)
        return;
    m_includeLog = include;
    Q_EMIT changed();
    // The log is read when the switch is turned on and none is held yet. Turning it off keeps the
    // text, so turning it on again needs no second read.
    if (!include || m_log || !m_actions.recentLog)
        return;
    detach(loadLog(), this);
}

QCoro::Task<> SessionEndBannerModel::loadLog()
{
    const Lifetime life(this);
    // The read's own copy: a coroutine lambda's captures must outlive this
    // object if it goes while the log is read.
    const auto read = m_actions.recentLog;
    QString text;
    try {
        auto reading = read();
        text = co_await std::move(reading);
    } catch (...) {
    }
    // Switching off and on during a read can start a second one; the first to finish sets m_log
    // and the later one leaves it alone.
    if (!life || m_log)
        co_return;
    // A failed read arrives here as an empty text. It still gives m_log a value, so the read isn't
    // repeated, and logToSend leaves it out.
    m_log = text;
    Q_EMIT changed();
}

void SessionEndBannerModel::dismiss()
{
    m_controller->dismissCard();
}

void SessionEndBannerModel::resume()
{
    // This is a copy of the card, so its id list stays intact even if the action clears the
    // interrupted downloads in the controller.
    const auto card = m_controller->visibleCard();
    if (card && !card->interruptedIds.isEmpty() && m_actions.resume)
        m_actions.resume(card->interruptedIds);
}

void SessionEndBannerModel::send()
{
    if (m_sending)
        return;
    m_sending = true;
    m_failed = false;
    Q_EMIT changed();
    // The controller and the log go in as arguments and live in the coroutine's frame, so the send
    // doesn't reach through this object while it waits. The log is fixed here; a later change of
    // the switch doesn't alter this send.
    detach(sendReport(m_controller, logToSend()), this);
}

QCoro::Task<> SessionEndBannerModel::sendReport(std::shared_ptr<CrashSignalsController> controller,
                                                std::optional<QString> log)
{
    const Lifetime life(this);
    auto sending = controller->sendReportByUserChoice(log);
    const bool ok = co_await std::move(sending);
    if (!life)
        co_return;
    // The flags are settled and announced before sent goes out, so its receivers find the sending
    // state already ended.
    m_sending = false;
    m_failed = !ok;
    Q_EMIT changed();
    if (ok)
        Q_EMIT sent();
}

} // namespace korvel
