/*
 * Turns the state machine's current values into plain rows and strings for QML and passes the
 * user's clicks, hover and focus back to it. Reads are computed afresh from the shared state, and
 * its single changed signal makes the view read them again. User actions travel the other way as
 * detached coroutines, while selection, hover, focus and menu reports are direct calls. Texts,
 * palette and app name are fixed at construction.
 */
#include "features/capture/presentation/popup/floating_capture_popup.h"

#include "core/utils/async/detach.h"
#include "core/utils/url/video_platform.h"
#include "features/capture/presentation/floating_capture_home_state.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

namespace {

bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// Types not listed, "video" among them, give an empty label.
QString typeLabelOf(const QString& urlType, const PopupTexts& texts) {
    if (urlType == u"playlist")
        return texts.typePlaylist;
    if (urlType == u"channel")
        return texts.typeChannel;
    if (urlType == u"live")
        return texts.typeLive;
    if (urlType == u"search")
        return texts.typeSearch;
    return {};
}

// There is no default label, so a compiler can warn when a kind is added. The video case leaves
// through the shared return, which also covers a value outside the enum.
QString iconOf(CaptureOutputKind kind) {
    switch (kind) {
    case CaptureOutputKind::audio:
        return QStringLiteral("music_note");
    case CaptureOutputKind::ask:
        return QStringLiteral("help_outline");
    case CaptureOutputKind::video:
        break;
    }
    return QStringLiteral("movie");
}

// The strings are the ones the view compares against, so a change here must be made in the QML as
// well. The failed case and values outside the enum share the last return.
QString resultKindOf(PopupActionResult::Kind kind) {
    switch (kind) {
    case PopupActionResult::Kind::started:
        return QStringLiteral("started");
    case PopupActionResult::Kind::completed:
        return QStringLiteral("completed");
    case PopupActionResult::Kind::authRequired:
        return QStringLiteral("authRequired");
    case PopupActionResult::Kind::failed:
        break;
    }
    return QStringLiteral("failed");
}

} // namespace

// m_texts is read from the member m_strings, because the parameter has already been moved from.
// This relies on m_strings being declared before m_texts in the class.
FloatingCapturePopup::FloatingCapturePopup(std::shared_ptr<FloatingCaptureHomeState> state,
                                           PopupStrings strings, PopupPalette palette, QString appName,
                                           QObject* parent)
    : QObject(parent)
    , m_state(std::move(state))
    , m_strings(std::move(strings))
    , m_texts(m_strings.texts())
    , m_palette(palette)
    , m_appName(std::move(appName)) {
    // One signal serves all the notifying properties, so a countdown step also makes the view read
    // the previews and the output card again.
    connect(m_state.get(), &FloatingCaptureHomeState::changed, this, &FloatingCapturePopup::changed);
}

FloatingCapturePopup::~FloatingCapturePopup() = default;

// The index must lie within the preview queue, as at() does not accept one outside it.
PopupPreviewEntry FloatingCapturePopup::entryOf(int index) const {
    const PopupPreview& preview = m_state->previews().at(index);
    PopupPreviewEntry entry;
    entry.url = preview.url;
    entry.title = preview.title.value_or(QString());
    // Testing the result rather than the optional covers both a missing title and one that is
    // present but empty.
    if (entry.title.isEmpty())
        entry.title = preview.url;
    entry.uploader = preview.uploader.value_or(QString());
    // A rejected address leaves the entry's field empty, so the view sees the same thing as for a
    // preview without a picture.
    const QString thumbnail = preview.thumbnailUrl.value_or(QString());
    if (isWebAddress(thumbnail))
        entry.thumbnailUrl = thumbnail;
    // An empty platform and the literal "unknown" are folded together, so both get the generic
    // link badge. For a named platform that same text is the fallback handed to properName.
    const QString platform =
        preview.platform.isEmpty() || preview.platform == u"unknown" ? QString() : preview.platform;
    entry.badge =
        platform.isEmpty() ? m_texts.badgeLink : VideoPlatformX::properName(platform, m_texts.badgeLink);
    entry.typeLabel = typeLabelOf(preview.urlType, m_texts);
    // This overrides the field's default of true: a "playlist" or "channel" becomes false. A
    // "live" link counts as video and still carries its type label.
    entry.video = preview.urlType == u"video" || preview.urlType == u"live";
    return entry;
}

QList<PopupPreviewEntry> FloatingCapturePopup::previews() const {
    QList<PopupPreviewEntry> entries;
    for (int i = 0; i < m_state->previews().size(); ++i)
        entries.append(entryOf(i));
    return entries;
}

int FloatingCapturePopup::selectedIndex() const {
    return m_state->selectedIndex();
}

PopupPreviewEntry FloatingCapturePopup::selected() const {
    return entryOf(m_state->selectedIndex());
}

// The index counts from zero and the text from one: index 0 in a queue of 3 is shown as position 1
// of 3.
QString FloatingCapturePopup::queuePosition() const {
    return m_strings.queuePosition(m_state->selectedIndex() + 1, int(m_state->previews().size()));
}

bool FloatingCapturePopup::actionLocked() const {
    return m_state->actionLocked();
}

bool FloatingCapturePopup::compact() const {
    return m_state->showResultBanner();
}

// Both the banner flag and a stored result are needed. If either is missing the row goes back with
// an empty kind, which the view reads as no banner.
PopupResultRow FloatingCapturePopup::result() const {
    PopupResultRow row;
    const std::optional<PopupActionResult>& result = m_state->selectedState().actionResult;
    if (!m_state->showResultBanner() || !result)
        return row;
    row.kind = resultKindOf(result->kind);
    row.filename = result->filename;
    row.message = result->message;
    // Trimming turns a notice made only of spaces into an empty one, so it cannot leave a blank
    // line in the banner.
    row.recodeNotice = result->containerRecodeNotice.value_or(QString()).trimmed();
    return row;
}

QString FloatingCapturePopup::notice() const {
    return m_state->selectedState().notice.value_or(QString());
}

// A missing countdown needs a value outside the range of shares, since 0 would read as a countdown
// that has just run out.
double FloatingCapturePopup::countdownProgress() const {
    return m_state->countdownProgress().value_or(-1.0);
}

// The line is looked up by the selected link's platform, so choosing another queue item can change
// the card. Without a summary the card keeps present at false and its other fields empty.
PopupOutputCard FloatingCapturePopup::outputCard() const {
    PopupOutputCard card;
    const std::optional<CaptureOutputSummary>& summary = m_state->outputSummary();
    if (!summary)
        return card;
    const CaptureOutputLine& line = summary->lineFor(m_state->selected().platform);
    card.present = true;
    card.ask = line.kind == CaptureOutputKind::ask;
    card.title = line.title;
    card.detail = line.detail;
    card.icon = iconOf(line.kind);
    return card;
}

QString FloatingCapturePopup::chooseLabel() const {
    const std::optional<CaptureOutputSummary>& summary = m_state->outputSummary();
    return summary && !summary->chooseLabel.isEmpty() ? summary->chooseLabel : m_texts.actionMoreOptions;
}

QString FloatingCapturePopup::thumbnailFallback(const QString& url) {
    static const QRegularExpression maxRes(
        QStringLiteral("^(https?://i\\.ytimg\\.com/vi/[^/]+/)maxresdefault\\.jpg$"));
    const QRegularExpressionMatch match = maxRes.match(url);
    return match.hasMatch() ? match.captured(1) + QStringLiteral("hqdefault.jpg") : QString();
}

// The call returns to QML without waiting for the action to finish; its outcome reaches the view
// through changed. The other detached actions below work the same way.
void FloatingCapturePopup::download() {
    detach(m_state->emitDownload(), this);
}
void FloatingCapturePopup::moreOptions() {
    detach(m_state->emitMoreOptions(), this);
}
void FloatingCapturePopup::openInApp() {
    detach(m_state->emitOpenInApp(), this);
}

// QML can pass any int, so the range is checked before the cast: -1 or 5 is dropped without a
// word, and 4 still passes. The check relies on the enum's values being contiguous between these
// two ends.
void FloatingCapturePopup::snooze(int duration) {
    if (duration < int(SnoozeDuration::thirtyMinutes) || duration > int(SnoozeDuration::untilManuallyResumed))
        return;
    detach(m_state->emitSnooze(SnoozeDuration(duration)), this);
}

void FloatingCapturePopup::playFile() {
    detach(m_state->emitPlayFile(), this);
}
void FloatingCapturePopup::openSavedFolder() {
    detach(m_state->emitOpenSavedFolder(), this);
}
void FloatingCapturePopup::openInAppFromResult() {
    detach(m_state->emitOpenInAppFromResult(), this);
}
void FloatingCapturePopup::openAppFromResult() {
    detach(m_state->emitOpenAppFromResult(), this);
}
void FloatingCapturePopup::openMainApp() {
    detach(m_state->emitOpenMainApp(), this);
}
void FloatingCapturePopup::openSettings() {
    detach(m_state->emitOpenSettings(), this);
}
void FloatingCapturePopup::thumbnailClick() {
    detach(m_state->emitThumbnailClick(), this);
}
void FloatingCapturePopup::dismiss() {
    detach(m_state->emitDismiss(), this);
}
void FloatingCapturePopup::selectQueueItem(int index) {
    m_state->selectQueueItem(index);
}

// The view reports one flag, while the state machine takes entering and leaving as separate
// events.
void FloatingCapturePopup::hoverChanged(bool inside) {
    if (inside)
        m_state->onHoverEnter();
    else
        m_state->onHoverExit();
}

void FloatingCapturePopup::focusChanged(bool focused) {
    m_state->onFocusActivity(focused);
}
void FloatingCapturePopup::menuActivity(bool open) {
    m_state->onMenuActivity(open);
}

} // namespace korvel
