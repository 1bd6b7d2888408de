/*
 * Collects the state of several shared services into what the header shows: the main button,
 * platform badge, preview card, suggestion dropdown and layout. Each service's changed signal
 * leads to a sync method that compares with a cached copy and returns early if nothing differs;
 * otherwise it stores the value, emits inputsChanged and derives the rest again. The field text is
 * owned by UrlFieldText, so typing, pasting and picking a suggestion all return through the same
 * signal. User actions leave as request signals and are refused with a log line while a start is
 * running.
 */
#include "features/command_bar/presentation/command_bar_header_model.h"
#include "features/extraction/domain/history/pending_extraction_history_list.h"
#include "features/url_intake/domain/browser_fallback.h"
#include "features/url_intake/domain/clipboard_findings.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/url_intake/domain/intake_busy.h"
#include "features/url_intake/domain/url_field_focus.h"
#include "features/url_intake/domain/url_field_paste.h"
#include "features/command_bar/presentation/app_translate.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/video_platform.h"

#include <chrono>

namespace korvel {
namespace {

// How long the dropdown outlives the field's focus, in setFieldFocused.
constexpr auto kFocusLossDelay = std::chrono::milliseconds(180);
constexpr int kMaxOnlineRows = 8;
// Recent searches are listed only when there are no online suggestions, so the two limits never
// add up.
constexpr int kMaxRecentRows = 5;

// Gives "no text" a single form, so comparing cached optionals does not see a change between an
// empty string and none.
std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The field and its buttons take nothing while a start runs; what was asked
// for then is gone, and the log says so.
void logDroppedWhileBusy(const QString& action)
{
    appLogger().warning(
        QStringLiteral("[Intake] %1 dropped: the header is busy with another start").arg(action));
}

} // namespace

CommandBarHeaderModel::CommandBarHeaderModel(std::shared_ptr<const CommandBarIntake> intake,
                                             std::shared_ptr<UrlFieldText> fieldText,
                                             std::shared_ptr<ClipboardFindings> radar,
                                             std::shared_ptr<IntakeBusy> busy, std::shared_ptr<UrlFieldPaste> paste,
                                             std::shared_ptr<UrlFieldFocus> focus,
                                             std::shared_ptr<PendingExtractionHistoryList> pendingHistory,
                                             std::shared_ptr<BrowserFallback> browserFallback,
                                             HeaderFieldServices* fieldServices,
                                             std::shared_ptr<TimerSource> timers, Brand brand, QObject* parent)
    : QObject(parent),
      m_intake(std::move(intake)),
      m_text(requiredPort(std::move(fieldText), "CommandBarHeaderModel", "UrlFieldText")),
      m_radar(requiredPort(std::move(radar), "CommandBarHeaderModel", "ClipboardFindings")),
      m_intakeBusy(requiredPort(std::move(busy), "CommandBarHeaderModel", "IntakeBusy")),
      m_paste(requiredPort(std::move(paste), "CommandBarHeaderModel", "UrlFieldPaste")),
      m_focus(requiredPort(std::move(focus), "CommandBarHeaderModel", "UrlFieldFocus")),
      m_pendingHistory(requiredPort(std::move(pendingHistory), "CommandBarHeaderModel", "PendingExtractionHistoryList")),
      m_browserFallback(requiredPort(std::move(browserFallback), "CommandBarHeaderModel", "BrowserFallback")),
      m_fields(fieldServices),
      m_timers(std::move(timers)),
      m_brand(HeaderBrandLayout::forBrand(brand))
{
    // The field services are optional. Without them there are no suggestions and no field error,
    // and each use tests the pointer.
    if (m_fields) {
        connect(m_fields, &HeaderFieldServices::changed, this, [this] {
            Q_EMIT fieldServicesChanged();
            // Results that arrive after the dropdown closed must not fill it again.
            if (m_suggestionsShown)
                rebuildRows();
        });
    }
    connect(m_text.get(), &UrlFieldText::changed, this, [this] {
        Q_EMIT urlTextChanged();
        noteFieldEdit();
    });
    connect(m_radar.get(), &ClipboardFindings::changed, this, &CommandBarHeaderModel::syncRadar);
    connect(m_intakeBusy.get(), &IntakeBusy::changed, this, &CommandBarHeaderModel::syncBusy);
    // The flag turns on here, and setAutoPasteActive ignores a repeat while it is still on, so a
    // second paste asks for no new animation until the flag has been cleared.
    connect(m_paste.get(), &UrlFieldPaste::pasted, this, [this] { setAutoPasteActive(true); });
    connect(m_pendingHistory.get(), &StateNotifierBase::stateChanged, this,
            &CommandBarHeaderModel::syncPendingHistory);
    connect(m_browserFallback.get(), &BrowserFallback::changed, this, &CommandBarHeaderModel::syncBrowserFallback);
    // The first values are copied directly rather than through the sync methods, which would emit
    // signals and rebuild once per service. One rebuild at the end covers them all, and it derives
    // everything because m_ruled is still empty.
    m_busy = m_intakeBusy->busy();
    m_busyLabel = nonEmpty(m_intakeBusy->busyLabel());
    m_clipboardText = nonEmpty(m_radar->clipboardText().trimmed());
    m_preview = m_radar->preview();
    m_previewLoading = m_radar->previewLoading();
    m_browserFallbackUrl = m_browserFallback->url();
    rebuild();
}

CommandBarHeaderModel::~CommandBarHeaderModel() = default;

QString CommandBarHeaderModel::urlText() const { return m_text->text(); }

// Nothing is updated here; the changed signal of UrlFieldText leads to noteFieldEdit.
void CommandBarHeaderModel::setUrlText(const QString& text) { m_text->setText(text); }

void CommandBarHeaderModel::noteFieldEdit()
{
    // An error belongs to the text it was raised for, so any edit removes it.
    if (m_fields)
        m_fields->clearFieldError();
    rebuild();
    syncSuggestions();
}

void CommandBarHeaderModel::syncBusy()
{
    setBusy(m_intakeBusy->busy());
    setBusyLabel(m_intakeBusy->busyLabel());
}

void CommandBarHeaderModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Suggestions do not return by themselves when the start ends; the next edit or focus brings
    // them back.
    if (busy)
        removeSuggestions();
    Q_EMIT inputsChanged();
    rebuild();
}

void CommandBarHeaderModel::setBusyLabel(const QString& label)
{
    if (nonEmpty(label) == m_busyLabel)
        return;
    m_busyLabel = nonEmpty(label);
    Q_EMIT inputsChanged();
    rebuild();
}

void CommandBarHeaderModel::syncRadar()
{
    const auto text = nonEmpty(m_radar->clipboardText().trimmed());
    std::optional<VideoPreview> preview = m_radar->preview();
    const bool loading = m_radar->previewLoading();
    // All three values are compared together, so one signal from the service leads to at most one
    // rebuild.
    if (text == m_clipboardText && preview == m_preview && loading == m_previewLoading)
        return;
    m_clipboardText = text;
    m_preview = std::move(preview);
    m_previewLoading = loading;
    Q_EMIT inputsChanged();
    rebuild();
}

void CommandBarHeaderModel::syncBrowserFallback()
{
    std::optional<QString> url = m_browserFallback->url();
    if (url == m_browserFallbackUrl)
        return;
    m_browserFallbackUrl = std::move(url);
    Q_EMIT inputsChanged();
    rebuild();
}

void CommandBarHeaderModel::showPendingHistory()
{
    m_pendingHistoryShown = true;
    syncPendingHistory();
}

void CommandBarHeaderModel::syncPendingHistory()
{
    // The count stays 0 until showPendingHistory was called: with 3 entries waiting it is 0 before
    // and 3 after.
    const int count = m_pendingHistoryShown ? int(m_pendingHistory->state().entries.size()) : 0;
    if (count == m_pendingHistoryCount)
        return;
    m_pendingHistoryCount = count;
    Q_EMIT inputsChanged();
    // The count is not an input of the button rules, so the view is told directly without a
    // rebuild.
    Q_EMIT derivedChanged();
}

void CommandBarHeaderModel::setAutoPasteActive(bool active)
{
    if (active == m_autoPasteActive)
        return;
    m_autoPasteActive = active;
    Q_EMIT autoPasteActiveChanged();
    // Only the step from off to on asks for the animation; clearing the flag just reports the
    // change.
    if (active)
        Q_EMIT autoPasteAnimationRequested();
}

void CommandBarHeaderModel::setInputAttentionToken(int token)
{
    // Only a change matters, not the size or direction: going from 1 to 2 asks for attention, and
    // so does going back to 1.
    if (token == m_attentionToken)
        return;
    m_attentionToken = token;
    Q_EMIT inputAttentionRequested();
}

void CommandBarHeaderModel::setBarWidth(double width)
{
    // qFuzzyCompare compares relative to the smaller value and is of no use when one side is 0,
    // which a bar without a width has. Adding 1 to both sides avoids that.
    if (qFuzzyCompare(width + 1, m_barWidth + 1))
        return;
    m_barWidth = width;
    // The width affects only the layout, so the button rules are not run again.
    relayout();
    Q_EMIT derivedChanged();
}

void CommandBarHeaderModel::setTextScale(double scale)
{
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    relayout();
    Q_EMIT derivedChanged();
}

void CommandBarHeaderModel::setLanguage(const QString& language)
{
    if (language == m_language)
        return;
    m_language = language;
    // Every text of the call to action is looked up again in the new language.
    m_ruled.reset();
    // With m_ruled empty the rebuild also measures the layout anew, even if the main button's
    // label stayed the same, because the clipboard and batch captions changed language too.
    rebuild();
}

void CommandBarHeaderModel::setFieldFocused(bool focused)
{
    if (focused == m_fieldFocused)
        return;
    m_fieldFocused = focused;
    Q_EMIT fieldFocusedChanged();
    m_focus->setFieldFocused(focused);
    if (focused) {
        // Focus came back within the delay, so the waiting removal is given up. The callback tests
        // the focus again as well.
        m_focusLossTimer.reset();
        syncSuggestions();
        return;
    }
    // A click on a row takes focus from the field before it selects the row,
    // so the dropdown stays a moment after the focus has gone.
    const Lifetime life(this);
    // The callback may run after the model is gone, so life is tested before any member is read.
    m_focusLossTimer = m_timers->singleShot(kFocusLossDelay, [this, life] {
        if (life && !m_fieldFocused)
            removeSuggestions();
    });
}

std::optional<QString> CommandBarHeaderModel::previewUrl() const
{
    if (!m_preview)
        return std::nullopt;
    return m_preview->rawUrl.trimmed();
}

bool CommandBarHeaderModel::showsPreviewCard() const
{
    // The card is shown only while the field holds exactly the preview's address, spaces at the
    // ends aside. Editing one character hides it, and the preview itself is kept.
    const auto url = previewUrl();
    return url && *url == urlText().trimmed();
}

bool CommandBarHeaderModel::showsClipboardSpinner() const
{
    const QString field = urlText().trimmed();
    // The spinner needs the field to hold the clipboard text, because the preview being loaded
    // belongs to the clipboard and not to whatever else was typed.
    return m_previewLoading && !field.isEmpty() && m_clipboardText && field == *m_clipboardText;
}

QString CommandBarHeaderModel::ctaIcon() const
{
    switch (m_cta.icon) {
    case CommandBarRules::CtaIcon::spinner:
        return QStringLiteral("spinner");
    case CommandBarRules::CtaIcon::globe:
        return QStringLiteral("globe");
    case CommandBarRules::CtaIcon::pasteAndGo:
        return QStringLiteral("paste_go");
    case CommandBarRules::CtaIcon::search:
        return QStringLiteral("search");
    case CommandBarRules::CtaIcon::download:
        break;
    }
    return QStringLiteral("download");
}

CommandBarPreviewCard CommandBarHeaderModel::previewCard() const
{
    if (!m_preview)
        return {};
    const QString platform = name(m_preview->platform);
    const QString title = m_preview->title.value_or(QString()).trimmed();
    const QString thumbnail = m_preview->thumbnailUrl.value_or(QString()).trimmed();
    const QString platformName =
        VideoPlatformX::displayName(m_preview->platform, [](const QString& key) { return appText(key); });
    // Here shown means only that a preview exists; whether it matches the field is the separate
    // test in showsPreviewCard. A missing title or thumbnail becomes an empty string.
    return {.shown = true,
            .title = title,
            .platform = platform,
            .siteLine = platformName + QStringLiteral(" \u00B7 ") + CommandBarRules::compactUrl(m_preview->rawUrl.trimmed()),
            .thumbnail = thumbnail,
            .fallbackThumbnail =
                CommandBarRules::standardThumbnailFallback(platform, m_preview->itemId.value_or(QString()), thumbnail)
                    .value_or(QString()),
            .accessibleName = platformName + QStringLiteral(": ") + title};
}

QString CommandBarHeaderModel::urlError() const
{
    return m_fields ? m_fields->fieldError().value_or(QString()) : QString();
}

bool CommandBarHeaderModel::suggestionsLoading() const
{
    return m_fields && m_fields->suggestionsLoading();
}

void CommandBarHeaderModel::rebuild()
{
    // A snapshot of what the rules read, compared with the one used last time so that only
    // outdated parts are derived again.
    CommandBarRules::CtaInputs inputs{urlText(), m_clipboardText, m_browserFallbackUrl, m_busy, m_busyLabel};
    // The preview, its loading and a caret move feed none of the rules, so
    // they only tell the view to read again.
    const bool fresh = !m_ruled;
    // The badge depends on the field text alone, so a busy or clipboard change leaves it as it is.
    if (fresh || inputs.fieldText != m_ruled->fieldText)
        m_badge = CommandBarRules::detectBadgePlatform(inputs.fieldText).value_or(QString());
    if (fresh || !inputs.sameCta(*m_ruled)) {
        // Kept before m_cta is overwritten. The label's width feeds the layout, so measuring is
        // repeated only when the label differs or nothing was derived yet.
        const QString shownLabel = m_cta.label;
        m_cta = CommandBarRules::downloadCta(inputs, m_brand, m_intake, appTranslate());
        if (fresh || m_cta.label != shownLabel)
            relayout();
    }
    // Moved last, because the comparisons above need both the old and the new inputs.
    m_ruled = std::move(inputs);
    // Emitted even when nothing was derived again, since a changed preview also comes through here
    // and its card is read on demand.
    Q_EMIT derivedChanged();
}

void CommandBarHeaderModel::relayout()
{
    const double scale = m_textScale;
    // A width of 0 means the bar has not been measured yet and is passed as no width rather than
    // as a bar without room.
    m_layout = CommandBarRules::layoutCommandBar(
        m_barWidth > 0 ? std::optional<double>(m_barWidth) : std::nullopt, m_brand, largeText(),
        singleLineTextWidth(m_cta.label, m_brand.ctaFontPx, m_brand.ctaFontWeight, scale),
        singleLineTextWidth(appText(QStringLiteral("home.clipboard")), 12, 600, scale),
        singleLineTextWidth(appText(QStringLiteral("home.batchButton")), 12, 600, scale));
}

void CommandBarHeaderModel::submitField()
{
    if (m_busy) {
        logDroppedWhileBusy(QStringLiteral("Enter in the URL field"));
        return;
    }
    // Enter asks for a download whatever the button shows; only activateCta follows the browser
    // mode.
    Q_EMIT downloadRequested();
}

void CommandBarHeaderModel::activateCta()
{
    if (m_busy) {
        logDroppedWhileBusy(QStringLiteral("The download button"));
        return;
    }
    // The mode comes from the last rebuild, so the click does what the label on screen says.
    if (m_cta.browserMode)
        Q_EMIT openInBrowserRequested();
    else
        Q_EMIT downloadRequested();
}

void CommandBarHeaderModel::openBatch()
{
    if (m_busy) {
        logDroppedWhileBusy(QStringLiteral("The batch button"));
        return;
    }
    Q_EMIT batchRequested();
}

void CommandBarHeaderModel::clearInput()
{
    setUrlText(QString());
    Q_EMIT dismissClipboardPreviewRequested();
    if (m_fields)
        m_fields->clearSuggestions();
    // Emptying the field already updates the suggestions through its changed signal. The explicit
    // clearing also covers a field that held no text and so had no change to report.
    removeSuggestions();
    Q_EMIT focusFieldRequested(true);
}

void CommandBarHeaderModel::paste()
{
    // The task can outlast the model, so it is handed a Lifetime of this object.
    detach(m_paste->paste(Lifetime(this)), this);
}

void CommandBarHeaderModel::finishAutoPasteAnimation()
{
    Q_EMIT autoPasteAnimationDone();
}

void CommandBarHeaderModel::syncSuggestions()
{
    if (!m_fields)
        return;
    const QString text = urlText();
    // Online suggestions need a focused field and no running start, and then the services decide
    // from the text and its classification. The classification uses trimmed text, while the query
    // gets the text as typed.
    const bool eligible =
        m_fieldFocused && !m_busy && m_fields->shouldFetchOnlineSuggestions(text, m_intake.classify(text.trimmed()));
    if (eligible) {
        m_fields->updateQuery(text);
        showSuggestions();
    } else {
        // The query is dropped along with the rows, so old suggestions do not reappear when the
        // dropdown next opens.
        m_fields->clearSuggestions();
        removeSuggestions();
    }
}

void CommandBarHeaderModel::showSuggestions()
{
    if (!m_suggestionsShown) {
        // The highlight is reset only on opening, so it stays in place while the user keeps typing
        // with the dropdown open.
        m_highlight = -1;
        m_suggestionsShown = true;
    }
    rebuildRows();
}

void CommandBarHeaderModel::removeSuggestions()
{
    // Called on many paths, so it stays silent when there is nothing to remove.
    if (!m_suggestionsShown && m_suggestionTexts.isEmpty())
        return;
    m_suggestionsShown = false;
    m_highlight = -1;
    m_suggestionTexts.clear();
    m_rows.clear();
    Q_EMIT suggestionsChanged();
}

void CommandBarHeaderModel::rebuildRows()
{
    const QString query = urlText().trimmed().toLower();
    const QStringList online = m_fields ? m_fields->suggestions() : QStringList();
    m_rows.clear();
    m_suggestionTexts.clear();
    // m_rows is for the view and m_suggestionTexts for the key handling. Both are filled here
    // together, so one index fits both.
    const auto add = [this](bool recent, const QString& text) {
        m_rows.append(CommandBarSuggestion{recent, text});
        m_suggestionTexts.append(text);
    };
    if (!online.isEmpty()) {
        for (const QString& text : online.mid(0, kMaxOnlineRows))
            add(false, text);
    } else if (!query.isEmpty() && m_fields) {
        for (const QString& text : m_fields->recentSearches()) {
            // The loop adds only recent rows at this point, so the size of the list is their
            // count.
            if (m_suggestionTexts.size() == kMaxRecentRows)
                break;
            if (text.toLower().contains(query))
                add(true, text);
        }
    }
    // A shorter list pulls the highlight to its last row: index 6 with 3 rows left becomes 2, and
    // with no rows it becomes -1, meaning none.
    if (m_highlight >= m_suggestionTexts.size())
        m_highlight = static_cast<int>(m_suggestionTexts.size()) - 1;
    Q_EMIT suggestionsChanged();
}

bool CommandBarHeaderModel::handleSuggestionKey(int key)
{
    // The result tells whether the key was used. False leaves it to the caller, as with an open
    // dropdown that has no rows.
    if (!m_suggestionsShown || m_suggestionTexts.isEmpty())
        return false;
    const int n = static_cast<int>(m_suggestionTexts.size());
    switch (key) {
    case Qt::Key_Down:
        // With 3 rows, -1 goes to 0 and 2 wraps round to 0.
        m_highlight = (m_highlight + 1) % n;
        break;
    case Qt::Key_Up:
        // Both the first row and no highlight go to the last row, so with 3 rows 0 and -1 become
        // 2.
        m_highlight = m_highlight > 0 ? m_highlight - 1 : n - 1;
        break;
    case Qt::Key_Escape:
        removeSuggestions();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a highlighted row Enter is not used up here, so it can still act on the typed
        // text.
        if (m_highlight < 0 || m_highlight >= n)
            return false;
        selectSuggestion(m_suggestionTexts.at(m_highlight));
        return true;
    default:
        return false;
    }
    Q_EMIT suggestionsChanged();
    return true;
}

void CommandBarHeaderModel::highlightSuggestion(int index)
{
    // Pointing at the row already highlighted emits nothing, and an index from before the list
    // shrank is ignored.
    if (!m_suggestionsShown || index == m_highlight || index < 0 || index >= m_suggestionTexts.size())
        return;
    m_highlight = index;
    Q_EMIT suggestionsChanged();
}

void CommandBarHeaderModel::selectSuggestion(const QString& text)
{
    if (m_busy) {
        logDroppedWhileBusy(QStringLiteral("A picked suggestion"));
        return;
    }
    // The text goes in first, because its changed signal runs syncSuggestions, which may open the
    // dropdown for the new text. Removing the rows afterwards closes it again, and the download is
    // requested last, when the field already holds the pick.
    setUrlText(text);
    removeSuggestions();
    if (m_fields)
        m_fields->clearSuggestions();
    Q_EMIT focusFieldRequested(false);
    Q_EMIT downloadRequested();
}

} // namespace korvel
