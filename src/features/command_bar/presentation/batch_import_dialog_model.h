/*
 * Declares the state behind the batch import dialog in two independent strands, each with its own
 * notify signal. The parse result feeds the counts, status texts and confirm state under parsed,
 * while the settings notifier feeds the slider under concurrencyChanged. A third value, the
 * confirmed list, stays empty until the user confirms and is what show hands back.
 */
#pragma once

#include "features/url_intake/domain/command_bar_intake.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/dialog_host.h"

#include <QColor>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SettingsNotifier;

// The batch URL import dialog: the pasted text parsed on every change, the
// counts of its status line and the parallel download setting. Ends with
// the URL list, or none when cancelled or dismissed.
class BatchImportDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through BatchImportDialogModel::show")
    Q_PROPERTY(QString initialText READ initialText CONSTANT)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY parsed)
    Q_PROPERTY(int validCount READ validCount NOTIFY parsed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY parsed)
    Q_PROPERTY(QString duplicatesLine READ duplicatesLine NOTIFY parsed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY parsed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY parsed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY parsed)
    Q_PROPERTY(int concurrency READ concurrency NOTIFY concurrencyChanged)
    Q_PROPERTY(QList<korvel::ConcurrencyMilestone> milestones READ milestones CONSTANT)
public:
    using TextChanged = std::function<void(const QString& text)>;

    // settings is used at once and must not be null, and intake is needed as soon as there is text
    // to parse. onTextChanged may be an empty function, since setText tests it before the call.
    BatchImportDialogModel(std::shared_ptr<const CommandBarIntake> intake, std::shared_ptr<SettingsNotifier> settings,
                           QString initialText, TextChanged onTextChanged, QObject* parent = nullptr);

    QString initialText() const { return m_initialText; }
    // True also for text without a single valid link; false means the field is blank.
    bool hasResult() const { return m_result.has_value(); }
    int validCount() const { return m_result ? static_cast<int>(m_result->urls.size()) : 0; }
    QString statusLine() const;
    QString duplicatesLine() const;
    QString statusTone() const;
    QString confirmLabel() const;
    bool canConfirm() const { return validCount() > 0; }
    int concurrency() const;
    QList<ConcurrencyMilestone> milestones() const;
    const std::optional<QStringList>& urls() const { return m_urls; }

    Q_INVOKABLE void setText(const QString& text);
    Q_INVOKABLE void setConcurrency(int value);
    // The confirm button and Ctrl+Enter; nothing without URLs.
    Q_INVOKABLE void confirm();
    // The slider's colours for the theme's safe, risk and high-risk colours.
    Q_INVOKABLE korvel::ConcurrencyRiskColors riskColors(const QColor& safe, const QColor& risk, const QColor& highRisk, int value) const;
    Q_INVOKABLE double resizedHeight(double height, double dragDelta) const;

    static QCoro::Task<std::optional<QStringList>> show(QPointer<QObject> context,
                                                        std::shared_ptr<const CommandBarIntake> intake,
                                                        std::shared_ptr<SettingsNotifier> settings,
                                                        QString initialText, TextChanged onTextChanged);

Q_SIGNALS:
    // Emitted after each setText, also when blank text removed the result.
    void parsed();
    void concurrencyChanged();

private:
    // Runs at construction and on each settings change; it queues the write instead of making it
    // directly.
    void lowerSettingIfAbove();

    std::shared_ptr<const CommandBarIntake> m_intake;
    std::shared_ptr<SettingsNotifier> m_settings;
    // The text the dialog opened with. It does not follow later edits, which is why its property
    // can be constant.
    QString m_initialText;
    TextChanged m_onTextChanged;
    // Empty for a blank field, which is different from a result with no URLs: the first shows no
    // status, the second shows zero counts.
    std::optional<BatchImportResult> m_result;
    // Copied from m_result by confirm, so later parsing would not alter it.
    std::optional<QStringList> m_urls;
    // True from queueing the lowering write until that queued call has run.
    bool m_loweringPending = false;
};

} // namespace korvel
