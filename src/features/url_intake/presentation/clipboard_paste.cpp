/*
 * Moves clipboard text into the URL field and passes it on to the radar preview and the extraction
 * history. paste reads and trims the text, then hands it to apply, which fills the field first and
 * tells the others afterwards.
 */
#include "features/url_intake/presentation/clipboard_paste.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "core/utils/url/validators.h"
#include "features/extraction/domain/history/extraction_history.h"
#include "features/url_intake/domain/clipboard_text_source.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"

namespace korvel {

ClipboardPaste::ClipboardPaste(std::shared_ptr<ClipboardTextSource> clipboard,
                               std::shared_ptr<UrlFieldText> field,
                               std::shared_ptr<ClipboardRadarNotifier> radar,
                               std::shared_ptr<ExtractionHistory> history, QObject* parent)
    : UrlFieldPaste(parent)
    , m_clipboard(requiredPort(std::move(clipboard), "ClipboardPaste", "ClipboardTextSource"))
    , m_field(requiredPort(std::move(field), "ClipboardPaste", "UrlFieldText"))
    , m_radar(requiredPort(std::move(radar), "ClipboardPaste", "ClipboardRadarNotifier"))
    , m_history(requiredPort(std::move(history), "ClipboardPaste", "ExtractionHistory")) {}

// The read may outlast this object or the asker, so both are checked before the field is touched.
QCoro::Task<> ClipboardPaste::paste(Lifetime asker) {
    const Lifetime life(this);
    auto reading = readClipboard();
    const std::optional<QString> text = co_await std::move(reading);
    if (life && asker && text)
        apply(*text);
}

// The static coroutine holds its own shared pointer to the clipboard, so a read under way does not
// depend on this object.
QCoro::Task<std::optional<QString>> ClipboardPaste::readClipboard() const {
    return readTrimmed(m_clipboard);
}

QCoro::Task<std::optional<QString>>
ClipboardPaste::readTrimmed(std::shared_ptr<ClipboardTextSource> clipboard) {
    auto reading = clipboard->readText();
    const std::optional<QString> text = co_await std::move(reading);
    // A missing text and a blank one both become empty here and end as none; " abc " gives "abc".
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

// What is remembered is the normalised form, which can differ from the copied text.
QString ClipboardPaste::putIntoField(const QString& text) {
    const QString normalized = Validators::normalizeDownloadableInput(text);
    m_field->setText(normalized);
    m_lastApplied = normalized;
    return normalized;
}

void ClipboardPaste::apply(const QString& text) {
    const QString normalized = putIntoField(text);
    Q_EMIT pasted();
    m_radar->previewUrl(normalized);
    // The preview gets whatever was pasted, but only a downloadable link is remembered.
    if (Validators::isDownloadableUrl(normalized))
        detach(remember(m_history, normalized), this);
}

// A copied link enters the drawer's history at once, without holding up the field.
QCoro::Task<> ClipboardPaste::remember(std::shared_ptr<ExtractionHistory> history, QString url) {
    // Nothing awaits this detached task, so every exception ends here as a debug line and the
    // paste stands.
    try {
        auto remembering = history->rememberClipboardUrl(std::move(url));
        co_await std::move(remembering);
    } catch (...) {
        appLogger().debug(QStringLiteral("Clipboard history save failed: ") +
                          LogError(std::current_exception()).text());
    }
}

} // namespace korvel
