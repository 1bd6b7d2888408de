#pragma once

#include "fake_clipboard.h"
#include "features/extraction/domain/history/extraction_history.h"
#include "features/extraction/domain/history/pending_extraction_history_list.h"
#include "features/url_intake/domain/browser_fallback.h"
#include "features/url_intake/domain/clipboard_text_source.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/url_intake/domain/intake_busy.h"
#include "features/download_submission/domain/preview_resolver.h"
#include "features/url_intake/domain/url_field_focus.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"
#include "features/url_intake/presentation/clipboard_paste.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "support/manual_clock.h"

#include <QCoroSignal>
#include <QObject>

namespace korvel::test {

// The desktop clipboard's text as the test sets it; while held, a read
// waits until the test releases it.
class HeldClipboard final : public ClipboardTextSource {
public:
    std::optional<QString> text;
    bool held = false;
    int reads = 0;
    int answered = 0;

    QCoro::Task<std::optional<QString>> readText() override {
        ++reads;
        if (held)
            co_await qCoro(&m_gate, &QObject::objectNameChanged);
        ++answered;
        co_return text;
    }
    void release() { m_gate.setObjectName(QStringLiteral("released")); }

private:
    QObject m_gate;
};

// Previews answered at once, without metadata unless `rich`; the URLs asked
// for are kept.
class RecordingPreviews final : public PreviewResolver {
public:
    QStringList requested;
    bool rich = false;

    QCoro::Task<VideoPreview> resolve(QString url) override {
        requested << url;
        VideoPreview preview;
        preview.rawUrl = url;
        if (rich) {
            preview.title = QStringLiteral("A clip");
            preview.thumbnailUrl = QStringLiteral("https://example.com/thumb.jpg");
            preview.hasFetchedMetadata = true;
        }
        co_return preview;
    }
};

// A field focus nobody follows, for headers built without the pick-up.
class UnheededFocus final : public UrlFieldFocus {
public:
    void setFieldFocused(bool) override {}
};

// A pending extraction history that stays empty.
class NoPendingHistory final : public PendingExtractionHistoryList {};

// A browser fallback that never offers the browser.
class NoBrowserFallback final : public BrowserFallback {
public:
    std::optional<QString> url() const override { return std::nullopt; }
};

// An intake that is never busy, for headers built without a start.
class IdleIntake final : public IntakeBusy {
public:
    bool busy() const override { return false; }
    QString busyLabel() const override { return {}; }
};

// The URL field's text, held in memory.
class MemoryField final : public UrlFieldText {
public:
    QString value = QStringLiteral("typed");

    QString text() const override { return value; }
    void setText(const QString& text) override {
        if (text == value)
            return;
        value = text;
        Q_EMIT changed();
    }
};

// The links the extraction history was asked to keep from the clipboard.
class RecordingLinkHistory final : public ExtractionHistory {
public:
    QStringList remembered;

    QCoro::Task<void> add(QString, VideoInfo) override { co_return; }
    QCoro::Task<> rememberClipboardUrl(QString url) override {
        remembered << url;
        co_return;
    }
};

// The paste over a URL field, with the real clipboard radar between a
// clipboard the test copies into and previews that answer at once.
struct ClipboardRig {
    std::shared_ptr<HeldClipboard> clipboard = std::make_shared<HeldClipboard>();
    std::shared_ptr<RecordingPreviews> previews = std::make_shared<RecordingPreviews>();
    std::shared_ptr<RecordingLinkHistory> history = std::make_shared<RecordingLinkHistory>();
    std::shared_ptr<ClipboardRadarNotifier> radar = std::make_shared<ClipboardRadarNotifier>(
        std::make_shared<ClipboardMonitorService>(std::make_unique<FakeClipboard>(),
                                                  std::make_shared<ManualClock>()),
        previews, ClipboardRadarNotifier::PersistDisabled());
    std::shared_ptr<ClipboardPaste> paste;

    explicit ClipboardRig(std::shared_ptr<UrlFieldText> field)
        : paste(std::make_shared<ClipboardPaste>(clipboard, std::move(field), radar, history)) {}
};

} // namespace korvel::test
