/*
 * Parses pasted text into a URL list and turns the outcome into the dialog's texts, while a second
 * strand keeps the parallel download setting within the slider's range. setText replaces m_result
 * and emits parsed, after which the view reads the lines, tone and button label again; these are
 * computed on each read. Concurrency is not stored here but read from the settings notifier.
 * confirm copies the URLs out and finishes, and show returns them to its caller.
 */
#include "features/command_bar/presentation/batch_import_dialog_model.h"
#include "core/utils/async/detach.h"
#include "features/command_bar/domain/batch_import_rules.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {
namespace B = BatchImportRules;

BatchImportDialogModel::BatchImportDialogModel(std::shared_ptr<const CommandBarIntake> intake,
                                               std::shared_ptr<SettingsNotifier> settings, QString initialText,
                                               TextChanged onTextChanged, QObject* parent)
    : DialogModel(parent),
      m_intake(std::move(intake)),
      m_settings(std::move(settings)),
      m_initialText(std::move(initialText)),
      m_onTextChanged(std::move(onTextChanged))
{
    // Blank text leaves m_result empty, so the status line stays empty instead of counting zero
    // links. This first parse does not call the text callback, since nothing was edited yet.
    if (!m_initialText.trimmed().isEmpty())
        m_result = m_intake->parseUrls(m_initialText);
    // Any settings change arrives here, so concurrencyChanged can fire while the number is still
    // the same.
    connect(m_settings.get(), &StateNotifierBase::stateChanged, this, [this] {
        Q_EMIT concurrencyChanged();
        lowerSettingIfAbove();
    });
    // The stored value may already be above the limit when the dialog opens, before any change is
    // signalled.
    lowerSettingIfAbove();
}

void BatchImportDialogModel::lowerSettingIfAbove()
{
    // The pending flag keeps several settings changes in a row from queueing more than one write.
    if (m_settings->state().maxConcurrentDownloads <= B::kMaxConcurrency || m_loweringPending)
        return;
    m_loweringPending = true;
    // After the frame that shows the dialog, the stored value follows what the slider shows.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag falls only after set was called, so a state change raised within that call
            // does not queue another write. With this as context object, Qt drops the queued call
            // if the model is destroyed first.
            detach(m_settings->set(Settings::maxConcurrentDownloads, B::kMaxConcurrency), this);
            m_loweringPending = false;
        },
        Qt::QueuedConnection);
}

QString BatchImportDialogModel::statusLine() const
{
    if (!m_result)
        return {};
    return appText(QStringLiteral("homeBatchDownload.validCount"),
                   {{QStringLiteral("valid"), static_cast<int>(m_result->urls.size())},
                    {QStringLiteral("invalid"), static_cast<int>(m_result->invalidEntries.size())}});
}

QString BatchImportDialogModel::duplicatesLine() const
{
    if (!m_result || m_result->duplicateCount <= 0)
        return {};
    return appText(QStringLiteral("homeBatchDownload.duplicatesRemoved"),
                   {{QStringLiteral("count"), m_result->duplicateCount}});
}

QString BatchImportDialogModel::statusTone() const
{
    if (!m_result)
        return {};
    switch (B::statusTone(*m_result)) {
    case B::StatusTone::error:
        return QStringLiteral("error");
    case B::StatusTone::warning:
        return QStringLiteral("warning");
    case B::StatusTone::success:
        // Success leaves the switch for the shared return below, which also gives the function a
        // value on every path.
        break;
    }
    return QStringLiteral("success");
}

QString BatchImportDialogModel::confirmLabel() const
{
    // Without a valid link the label carries no number, so the disabled button does not offer to
    // download 0 items.
    if (validCount() == 0)
        return appText(QStringLiteral("homeBatchDownload.downloadAll"));
    return appText(QStringLiteral("homeBatchDownload.downloadCount"), {{QStringLiteral("count"), validCount()}});
}

int BatchImportDialogModel::concurrency() const
{
    // The view gets the adjusted value, which can differ from the stored one until the queued
    // write has run.
    return B::shownConcurrency(m_settings->state().maxConcurrentDownloads);
}

QList<ConcurrencyMilestone> BatchImportDialogModel::milestones() const
{
    QList<ConcurrencyMilestone> out;
    for (const auto& m : B::milestones()) {
        out.append(ConcurrencyMilestone{m.value, appText(QString::fromLatin1(m.labelKey)), m.progress, m.captionShift});
    }
    return out;
}

void BatchImportDialogModel::setText(const QString& text)
{
    // The callback gets the raw text, blank text included, so clearing the field reaches it as
    // well.
    if (m_onTextChanged)
        m_onTextChanged(text);
    if (text.trimmed().isEmpty())
        m_result.reset();
    else
        m_result = m_intake->parseUrls(text);
    Q_EMIT parsed();
}

void BatchImportDialogModel::setConcurrency(int value)
{
    // The adjusted value is compared with the stored one, so dragging beyond the end of the range
    // does not write the same number again.
    const int clamped = B::shownConcurrency(value);
    if (clamped != m_settings->state().maxConcurrentDownloads)
        detach(m_settings->set(Settings::maxConcurrentDownloads, clamped), this);
}

void BatchImportDialogModel::confirm()
{
    if (isFinished() || !canConfirm())
        return;
    // canConfirm is true only with a result that holds at least one URL, so m_result can be read
    // here. The list must be set before finish, because show reads it when the dialog task
    // completes.
    m_urls = m_result->urls;
    finish();
}

ConcurrencyRiskColors BatchImportDialogModel::riskColors(const QColor& safe, const QColor& risk,
                                                         const QColor& highRisk, int value) const
{
    const B::RiskPalette palette{safe, risk, highRisk};
    const auto stops = palette.stops();
    ConcurrencyRiskColors colors{.stops = QList<QColor>(stops.cbegin(), stops.cend()),
                                 .thumb = palette.thumb(B::shownConcurrency(value))};
    // Nine dots spread evenly from 0 to 1: i = 0 gives 0, i = 4 gives 0.5 and i = 8 gives 1. The
    // divisor is a double because i / 8 in integers would give 0 for the first eight.
    for (int i = 0; i <= 8; ++i)
        colors.dots.append(palette.atPosition(i / 8.0));
    return colors;
}

double BatchImportDialogModel::resizedHeight(double height, double dragDelta) const
{
    return B::resizedEditorHeight(height, dragDelta);
}

QCoro::Task<std::optional<QStringList>> BatchImportDialogModel::show(QPointer<QObject> context,
                                                                     std::shared_ptr<const CommandBarIntake> intake,
                                                                     std::shared_ptr<SettingsNotifier> settings,
                                                                     QString initialText, TextChanged onTextChanged)
{
    DialogModelPtr<BatchImportDialogModel> model(new BatchImportDialogModel(
        std::move(intake), std::move(settings), std::move(initialText), std::move(onTextChanged)));
    auto showing = runDialog(context, QStringLiteral("BatchUrlImportDialog.qml"), model.get());
    co_await std::move(showing);
    // Still empty unless confirm ran, which is how cancelling differs from confirming.
    co_return model->urls();
}

} // namespace korvel
