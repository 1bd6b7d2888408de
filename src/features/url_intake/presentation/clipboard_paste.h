#pragma once

#include "core/providers/provider.h"
#include "features/url_intake/domain/url_field_paste.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class ClipboardRadarNotifier;
class ClipboardTextSource;
class ExtractionHistory;
class UrlFieldText;

// Text from the clipboard into the URL field, for the header's paste and the
// clipboard pick-up: normalised into the field, the field's
// auto-paste highlight, the radar's preview of it, and a downloadable link
// kept in the extraction history. It remembers the last text it put in, so
// a check does not paste the same copy twice.
class ClipboardPaste final : public UrlFieldPaste {
    Q_OBJECT
public:
    // Every collaborator is required; a missing one throws std::invalid_argument naming it.
    ClipboardPaste(std::shared_ptr<ClipboardTextSource> clipboard, std::shared_ptr<UrlFieldText> field,
                   std::shared_ptr<ClipboardRadarNotifier> radar,
                   std::shared_ptr<ExtractionHistory> history, QObject* parent = nullptr);

    QCoro::Task<> paste(Lifetime asker) override;
    // The clipboard's trimmed text; none when it holds none or only blanks.
    QCoro::Task<std::optional<QString>> readClipboard() const;
    // `text` normalised into the field, remembered as the last text put in;
    // returns what went in.
    QString putIntoField(const QString& text);
    // As putIntoField, then the highlight, the preview and the history.
    void apply(const QString& text);
    const std::optional<QString>& lastApplied() const { return m_lastApplied; }

private:
    static QCoro::Task<std::optional<QString>> readTrimmed(std::shared_ptr<ClipboardTextSource> clipboard);
    static QCoro::Task<> remember(std::shared_ptr<ExtractionHistory> history, QString url);

    std::shared_ptr<ClipboardTextSource> m_clipboard;
    std::shared_ptr<UrlFieldText> m_field;
    std::shared_ptr<ClipboardRadarNotifier> m_radar;
    std::shared_ptr<ExtractionHistory> m_history;
    std::optional<QString> m_lastApplied;
};

// The clipboard's text into the home download controller's URL field, for
// the header's paste and the clipboard pick-up; defined with the intake's
// other providers.
extern const Provider<ClipboardPaste> clipboardPasteProvider;

} // namespace korvel
