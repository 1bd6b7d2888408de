#pragma once

#include "core/providers/provider.h"
#include "features/url_intake/domain/url_field_focus.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class ClipboardPaste;
class ClipboardPreviewTarget;
class ClipboardRadarNotifier;
class ClipboardTextSource;
class DownloadSettings;
class UrlFieldText;

// The clipboard's pick-up into the URL field: a newly copied media link goes
// into the field by itself, through the paste, unless the field holds it
// already, the paste put it in before, or the person is typing something
// else there. It looks when the radar sees a new copy, when the field gains
// focus (with automatic detection on) and when asked (the window became
// active); the radar's rich preview of a copy goes to the field's extraction.
class ClipboardPickUp final : public QObject, public UrlFieldFocus {
    Q_OBJECT
public:
    // Every collaborator is required; a missing one throws std::invalid_argument naming it.
    ClipboardPickUp(std::shared_ptr<ClipboardTextSource> clipboard, std::shared_ptr<UrlFieldText> field,
                    std::shared_ptr<ClipboardPaste> paste, std::shared_ptr<ClipboardRadarNotifier> radar,
                    std::shared_ptr<const DownloadSettings> settings,
                    std::shared_ptr<ClipboardPreviewTarget> previews, QObject* parent = nullptr);

    // From the home screen's first frame on: follows the radar and, with
    // automatic detection on, looks at the clipboard now. Later calls do nothing.
    void follow();
    void setFieldFocused(bool focused) override;
    // Looks at the clipboard, without waiting for the answer.
    void checkLater();
    // Puts `observed` (or, without one, the clipboard's text) into the field
    // when it is a new media link.
    QCoro::Task<> check(std::optional<QString> observed);

private:
    void onRadarChanged();

    std::shared_ptr<ClipboardTextSource> m_clipboard;
    std::shared_ptr<UrlFieldText> m_field;
    std::shared_ptr<ClipboardPaste> m_paste;
    std::shared_ptr<ClipboardRadarNotifier> m_radar;
    std::shared_ptr<const DownloadSettings> m_settings;
    std::shared_ptr<ClipboardPreviewTarget> m_previews;
    bool m_following = false;
    bool m_fieldFocused = false;
    std::optional<QString> m_lastRadarText;
};

// The pick-up into the home download controller's URL field, over the
// intake's paste and radar; defined with the intake's other providers.
extern const Provider<ClipboardPickUp> clipboardPickUpProvider;

} // namespace korvel
