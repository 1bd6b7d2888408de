/*
 * Lists the dates of crashes that the offered version fixes, worked out from the controller's
 * receipts on each read. Bullets and the remainder count both start from dates(), so they agree as
 * long as the state doesn't change between the reads. A controller change or a new language makes
 * QML read them again.
 */
#include "features/crash_signals/presentation/update_fix_block_model.h"

#include "core/l10n/app_localizations.h"
#include "core/services/diagnostics/crash_signal_rules.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "features/crash_signals/presentation/crash_signal_texts.h"

namespace korvel {

UpdateFixBlockModel::UpdateFixBlockModel(std::shared_ptr<CrashSignalsController> controller, QString runningVersion,
                                         std::optional<QString> offeredVersion, QObject* parent)
    : QObject(parent)
    , m_controller(std::move(controller))
    , m_runningVersion(std::move(runningVersion))
    , m_offeredVersion(std::move(offeredVersion))
{
    connect(m_controller.get(), &CrashSignalsController::stateChanged, this, &UpdateFixBlockModel::changed);
    AppLocalizations::followLanguage(this, [this] { Q_EMIT changed(); });
}

QList<Instant> UpdateFixBlockModel::dates() const
{
    return fixBulletDates(m_controller->state().receipts, m_runningVersion, m_offeredVersion);
}

QStringList UpdateFixBlockModel::bullets() const
{
    QStringList lines;
    // mid() stops at the end of the list, so one or two dates need no check of their own.
    for (const Instant date : dates().mid(0, shownDates)) {
        lines << QStringLiteral("• ")
                     + AppLocalizations::tr(QStringLiteral("signals.update.bullet"), {},
                                            {{QStringLiteral("appName"), AppLocalizations::appName()},
                                             {QStringLiteral("date"), signalDate(date)}});
    }
    return lines;
}

QString UpdateFixBlockModel::more() const
{
    // With five dates, three are shown and the rest is 2; with three or fewer the result is zero
    // or negative and no text is returned.
    const qint64 rest = dates().size() - shownDates;
    if (rest <= 0)
        return {};
    return AppLocalizations::cldrPlural(QStringLiteral("signals.update.more"), rest,
                                        {{QStringLiteral("n"), QString::number(rest)}});
}

} // namespace korvel
