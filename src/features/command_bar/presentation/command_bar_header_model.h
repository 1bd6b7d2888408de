#pragma once

#include "core/platform/timer_source.h"
#include "features/command_bar/domain/command_bar_rules.h"
#include "features/command_bar/domain/remembered_intake.h"
#include "features/command_bar/presentation/command_bar_preview_card.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/download_model/domain/entities/video_preview.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class BrowserFallback;
class ClipboardFindings;
class CommandBarIntake;
class HeaderFieldServices;
class IntakeBusy;
class PendingExtractionHistoryList;
class UrlFieldFocus;
class UrlFieldPaste;
class UrlFieldText;

// The header command bar's state: the URL field's text it shares with the
// intake, the clipboard radar's findings, the intake's busy state, the
// pending extraction history and the browser fallback of a failed
// extraction it follows, and what the bar derives from them on every change (badge,
// download button, layout, suggestions). Each derived value is worked
// out again only when one of its own inputs changed. The paste goes to the
// intake's paste and the field's focus to the intake's focus; the other
// actions are signals the home screen connects to.
class CommandBarHeaderModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    // Inputs.
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY inputsChanged)
    Q_PROPERTY(QString busyLabel READ busyLabel NOTIFY inputsChanged)
    Q_PROPERTY(QString clipboardText READ clipboardText NOTIFY inputsChanged)
    Q_PROPERTY(bool clipboardPreviewLoading READ clipboardPreviewLoading NOTIFY inputsChanged)
    Q_PROPERTY(QString browserFallbackUrl READ browserFallbackUrl NOTIFY inputsChanged)
    Q_PROPERTY(int pendingHistoryCount READ pendingHistoryCount NOTIFY inputsChanged)
    Q_PROPERTY(bool autoPasteActive READ autoPasteActive WRITE setAutoPasteActive NOTIFY autoPasteActiveChanged)
    Q_PROPERTY(int inputAttentionToken READ inputAttentionToken WRITE setInputAttentionToken NOTIFY
                   inputAttentionRequested)
    // What the view tells the model about itself.
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY derivedChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY derivedChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY derivedChanged)
    Q_PROPERTY(bool fieldFocused READ fieldFocused WRITE setFieldFocused NOTIFY fieldFocusedChanged)
    // Derived.
    Q_PROPERTY(QString badgePlatform READ badgePlatform NOTIFY derivedChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY derivedChanged)
    Q_PROPERTY(bool showsClipboardSpinner READ showsClipboardSpinner NOTIFY derivedChanged)
    Q_PROPERTY(bool showsPreviewCard READ showsPreviewCard NOTIFY derivedChanged)
    Q_PROPERTY(QString ctaLabel READ ctaLabel NOTIFY derivedChanged)
    Q_PROPERTY(QString ctaValueKey READ ctaValueKey NOTIFY derivedChanged)
    Q_PROPERTY(QString ctaIcon READ ctaIcon NOTIFY derivedChanged)
    Q_PROPERTY(bool ctaBrowserMode READ ctaBrowserMode NOTIFY derivedChanged)
    Q_PROPERTY(bool stacked READ stacked NOTIFY derivedChanged)
    Q_PROPERTY(double ctaWidth READ ctaWidth NOTIFY derivedChanged)
    Q_PROPERTY(double clipboardWidth READ clipboardWidth NOTIFY derivedChanged)
    Q_PROPERTY(double batchWidth READ batchWidth NOTIFY derivedChanged)
    Q_PROPERTY(double controlHeight READ controlHeight CONSTANT)
    Q_PROPERTY(double gap READ gap CONSTANT)
    Q_PROPERTY(bool showsUrlLabelRow READ showsUrlLabelRow CONSTANT)
    Q_PROPERTY(bool largeText READ largeText NOTIFY derivedChanged)
    Q_PROPERTY(QString historyBadge READ historyBadge NOTIFY derivedChanged)
    Q_PROPERTY(QString urlError READ urlError NOTIFY fieldServicesChanged)
    // The clipboard video preview card.
    Q_PROPERTY(korvel::CommandBarPreviewCard previewCard READ previewCard NOTIFY derivedChanged)
    // The suggestions dropdown; a CommandBarSuggestion a row.
    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY suggestionsChanged)
    Q_PROPERTY(QList<korvel::CommandBarSuggestion> suggestionRows READ suggestionRows NOTIFY suggestionsChanged)
    Q_PROPERTY(bool suggestionsLoading READ suggestionsLoading NOTIFY suggestionsChanged)
    Q_PROPERTY(int highlightedSuggestion READ highlightedSuggestion NOTIFY suggestionsChanged)
public:
    // A missing intake, field text, radar, busy state, paste, focus,
    // pending history or browser fallback throws std::invalid_argument naming it.
    CommandBarHeaderModel(std::shared_ptr<const CommandBarIntake> intake, std::shared_ptr<UrlFieldText> fieldText,
                          std::shared_ptr<ClipboardFindings> radar, std::shared_ptr<IntakeBusy> busy,
                          std::shared_ptr<UrlFieldPaste> paste, std::shared_ptr<UrlFieldFocus> focus,
                          std::shared_ptr<PendingExtractionHistoryList> pendingHistory,
                          std::shared_ptr<BrowserFallback> browserFallback, HeaderFieldServices* fieldServices,
                          std::shared_ptr<TimerSource> timers, Brand brand, QObject* parent = nullptr);
    ~CommandBarHeaderModel() override;

    QString urlText() const;
    void setUrlText(const QString& text);
    bool isBusy() const { return m_busy; }
    QString busyLabel() const { return m_busyLabel.value_or(QString()); }
    QString clipboardText() const { return m_clipboardText.value_or(QString()); }
    // The clipboard's video, while the radar has one with something to show.
    const std::optional<VideoPreview>& clipboardPreview() const { return m_preview; }
    bool clipboardPreviewLoading() const { return m_previewLoading; }
    QString browserFallbackUrl() const { return m_browserFallbackUrl.value_or(QString()); }
    // The history button's count: 0 until showPendingHistory(), then the
    // length of the pending history on each of its changes.
    int pendingHistoryCount() const { return m_pendingHistoryCount; }
    // The home screen's first frame has run; the count starts showing.
    void showPendingHistory();
    bool autoPasteActive() const { return m_autoPasteActive; }
    void setAutoPasteActive(bool active);
    int inputAttentionToken() const { return m_attentionToken; }
    void setInputAttentionToken(int token);
    double barWidth() const { return m_barWidth; }
    void setBarWidth(double width);
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    QString language() const { return m_language; }
    void setLanguage(const QString& language);
    bool fieldFocused() const { return m_fieldFocused; }
    void setFieldFocused(bool focused);

    QString badgePlatform() const { return m_badge; }
    bool showsClearButton() const { return !urlText().isEmpty(); }
    bool showsClipboardSpinner() const;
    bool showsPreviewCard() const;
    QString ctaLabel() const { return m_cta.label; }
    QString ctaValueKey() const { return m_cta.valueKey; }
    QString ctaIcon() const;
    bool ctaBrowserMode() const { return m_cta.browserMode; }
    bool stacked() const { return m_layout.stacked; }
    double ctaWidth() const { return m_layout.ctaWidth; }
    double clipboardWidth() const { return m_layout.clipboardWidth; }
    double batchWidth() const { return m_layout.batchWidth; }
    double controlHeight() const { return m_brand.controlHeight; }
    double gap() const { return m_brand.gap; }
    bool showsUrlLabelRow() const { return m_brand.showsUrlLabelRow; }
    bool largeText() const { return CommandBarRules::isLargeText(m_textScale); }
    QString historyBadge() const { return CommandBarRules::badgeText(m_pendingHistoryCount); }
    QString urlError() const;
    CommandBarPreviewCard previewCard() const;
    bool suggestionsShown() const { return m_suggestionsShown; }
    QList<CommandBarSuggestion> suggestionRows() const { return m_rows; }
    bool suggestionsLoading() const;
    int highlightedSuggestion() const { return m_highlight; }

    // Every change of the field's value, caret moves included.
    Q_INVOKABLE void noteFieldEdit();
    // Enter in the URL field.
    Q_INVOKABLE void submitField();
    // The download button.
    Q_INVOKABLE void activateCta();
    Q_INVOKABLE void clearInput();
    // The clipboard's text into the field, highlighted once it is there.
    Q_INVOKABLE void paste();
    Q_INVOKABLE void toggleHistory() { Q_EMIT toggleHistoryRequested(); }
    Q_INVOKABLE void openBatch();
    Q_INVOKABLE void finishAutoPasteAnimation();
    // Arrow keys, Escape and Enter while the dropdown shows rows; true when handled.
    Q_INVOKABLE bool handleSuggestionKey(int key);
    Q_INVOKABLE void highlightSuggestion(int index);
    Q_INVOKABLE void selectSuggestion(const QString& text);

Q_SIGNALS:
    void urlTextChanged();
    void inputsChanged();
    void autoPasteActiveChanged();
    void derivedChanged();
    void fieldFocusedChanged();
    void fieldServicesChanged();
    void suggestionsChanged();
    // Focus the field and shake it.
    void inputAttentionRequested();
    // Play the auto-paste highlight once.
    void autoPasteAnimationRequested();
    // The view gives the field focus (after clearing) or takes it away (after a chosen suggestion).
    void focusFieldRequested(bool focused);

    void downloadRequested();
    void toggleHistoryRequested();
    void batchRequested();
    void openInBrowserRequested();
    void autoPasteAnimationDone();
    void dismissClipboardPreviewRequested();

private:
    void syncRadar();
    void syncPendingHistory();
    void syncBrowserFallback();
    // The busy state first, then its label, each telling only of its own change.
    void syncBusy();
    void setBusy(bool busy);
    void setBusyLabel(const QString& label);
    // The badge and the call to action, each where its inputs changed, then
    // the layout where the call to action's label changed.
    void rebuild();
    void relayout();
    void syncSuggestions();
    void showSuggestions();
    void removeSuggestions();
    void rebuildRows();
    std::optional<QString> previewUrl() const;

    RememberedIntake m_intake;
    std::shared_ptr<UrlFieldText> m_text;
    std::shared_ptr<ClipboardFindings> m_radar;
    std::shared_ptr<IntakeBusy> m_intakeBusy;
    std::shared_ptr<UrlFieldPaste> m_paste;
    std::shared_ptr<UrlFieldFocus> m_focus;
    std::shared_ptr<PendingExtractionHistoryList> m_pendingHistory;
    std::shared_ptr<BrowserFallback> m_browserFallback;
    QPointer<HeaderFieldServices> m_fields;
    std::shared_ptr<TimerSource> m_timers;
    HeaderBrandLayout m_brand;

    bool m_busy = false;
    std::optional<QString> m_busyLabel;
    std::optional<QString> m_clipboardText;
    std::optional<VideoPreview> m_preview;
    bool m_previewLoading = false;
    std::optional<QString> m_browserFallbackUrl;
    bool m_pendingHistoryShown = false;
    int m_pendingHistoryCount = 0;
    bool m_autoPasteActive = false;
    int m_attentionToken = 0;
    double m_barWidth = 0;
    double m_textScale = 1;
    QString m_language;
    bool m_fieldFocused = false;

    // What the badge and the call to action were last worked out from.
    std::optional<CommandBarRules::CtaInputs> m_ruled;
    QString m_badge;
    CommandBarRules::CtaState m_cta;
    CommandBarRules::CommandBarLayout m_layout;

    bool m_suggestionsShown = false;
    QList<CommandBarSuggestion> m_rows;
    QStringList m_suggestionTexts;
    int m_highlight = -1;
    std::unique_ptr<TimerSource::Handle> m_focusLossTimer;
};

} // namespace korvel
