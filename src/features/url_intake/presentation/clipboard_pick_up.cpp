/*
 * Carries copied links into the URL field. A radar change, the field gaining focus and a direct
 * request all end in check(), which uses the text it is handed or reads the clipboard itself.
 * resolveClipboardPickUp then decides from that text, the field's content and focus, and the link
 * the paste applied last. A hit goes through the paste, while the radar's rich previews go to the
 * preview target without passing check().
 */
#include "features/url_intake/presentation/clipboard_pick_up.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/settings/domain/download_settings.h"
#include "features/url_intake/domain/clipboard_pick_up_rules.h"
#include "features/url_intake/domain/clipboard_preview_target.h"
#include "features/url_intake/domain/clipboard_text_source.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/url_intake/presentation/clipboard_paste.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"

namespace korvel {

ClipboardPickUp::ClipboardPickUp(std::shared_ptr<ClipboardTextSource> clipboard,
                                 std::shared_ptr<UrlFieldText> field, std::shared_ptr<ClipboardPaste> paste,
                                 std::shared_ptr<ClipboardRadarNotifier> radar,
                                 std::shared_ptr<const DownloadSettings> settings,
                                 std::shared_ptr<ClipboardPreviewTarget> previews, QObject* parent)
    : QObject(parent)
    , m_clipboard(requiredPort(std::move(clipboard), "ClipboardPickUp", "ClipboardTextSource"))
    , m_field(requiredPort(std::move(field), "ClipboardPickUp", "UrlFieldText"))
    , m_paste(requiredPort(std::move(paste), "ClipboardPickUp", "ClipboardPaste"))
    , m_radar(requiredPort(std::move(radar), "ClipboardPickUp", "ClipboardRadarNotifier"))
    , m_settings(requiredPort(std::move(settings), "ClipboardPickUp", "DownloadSettings"))
    , m_previews(requiredPort(std::move(previews), "ClipboardPickUp", "ClipboardPreviewTarget")) {}

void ClipboardPickUp::follow() {
    if (m_following)
        return;
    // Guards the connect below: a second connection would run onRadarChanged() twice for each
    // change.
    m_following = true;
    connect(m_radar.get(), &StateNotifierBase::stateChanged, this, &ClipboardPickUp::onRadarChanged);
    if (m_settings->settings().autoClipboardDetection)
        checkLater();
}

void ClipboardPickUp::setFieldFocused(bool focused) {
    if (focused == m_fieldFocused)
        return;
    // Kept up to date even with detection off, because every check() passes the focus on to the
    // rule.
    m_fieldFocused = focused;
    if (focused && m_settings->settings().autoClipboardDetection)
        checkLater();
}

void ClipboardPickUp::checkLater() {
    detach(check(std::nullopt), this);
}

QCoro::Task<> ClipboardPickUp::check(std::optional<QString> observed) {
    const Lifetime life(this);
    std::optional<QString> text = std::move(observed);
    if (!text) {
        auto reading = m_clipboard->readText();
        text = co_await std::move(reading);
        // The pick-up may be destroyed during the read, so no member may be touched before this
        // test.
        if (!life)
            co_return;
    }
    // Field text, focus and last paste are read after the wait, so typing done meanwhile counts.
    const std::optional<QString> url =
        resolveClipboardPickUp(text, m_field->text(), m_fieldFocused, m_paste->lastApplied());
    if (url)
        m_paste->apply(*url);
    else
        appLogger().debug(QStringLiteral("Clipboard check found no new media URL"));
}

void ClipboardPickUp::onRadarChanged() {
    const ClipboardRadarState& radar = m_radar->state();
    // One copied link changes the radar's state at least twice, first loading and then loaded,
    // with the same text. Only the first starts a check; the second can still deliver its preview
    // below.
    if (radar.clipboardText && radar.clipboardText != m_lastRadarText) {
        m_lastRadarText = radar.clipboardText;
        detach(check(radar.clipboardText), this);
    }
    if (radar.hasRichInfo() && radar.preview)
        m_previews->showClipboardPreview(*radar.preview);
}

} // namespace korvel
