#include "features/crash_signals/presentation/session_end_banner_model.h"

#include "core/l10n/app_localizations.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/utils/async/detach.h"
#include "features/crash_signals/presentation/crash_signal_texts.h"

#include <QPointer>

namespace korvel {

SessionEndBannerModel::SessionEndBannerModel(std::shared_ptr<CrashSignalsController> controller, Payload payload,
                                             QObject* parent)
    : QObject(parent)
    , m_controller(std::move(controller))
    , m_payload(std::move(payload))
{
    connect(m_controller.get(), &CrashSignalsController::stateChanged, this, &SessionEndBannerModel::changed);
}

bool SessionEndBannerModel::isVisible() const
{
    return m_controller->visibleCard().has_value();
}

QString SessionEndBannerModel::crashSentence() const
{
    const auto card = m_controller->visibleCard();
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

QString SessionEndBannerModel::previewText() const
{
    const auto report = m_controller->unsentReport();
    return report && m_payload ? crashPreviewText(m_payload(*report)) : QString();
}

void SessionEndBannerModel::dismiss()
{
    m_controller->dismissCard();
}

void SessionEndBannerModel::send()
{
    if (m_sending)
        return;
    m_sending = true;
    m_failed = false;
    Q_EMIT changed();
    auto run = [](QPointer<SessionEndBannerModel> self, std::shared_ptr<CrashSignalsController> controller) -> QCoro::Task<> {
        auto sending = controller->sendReportByUserChoice(std::nullopt);
        const bool ok = co_await std::move(sending);
        if (!self)
            co_return;
        self->m_sending = false;
        self->m_failed = !ok;
        Q_EMIT self->changed();
        if (ok)
            Q_EMIT self->sent();
    };
    detach(run(this, m_controller), this);
}

} // namespace korvel
