/*
 * Normalises the copied text into a candidate and lets a chain of early returns reject it; a
 * candidate that passes them all is returned in its normalised form.
 */
#include "features/url_intake/domain/clipboard_pick_up_rules.h"

#include "core/utils/url/validators.h"

namespace korvel {

std::optional<QString> resolveClipboardPickUp(const std::optional<QString>& clipboardText,
                                              const QString& fieldText, bool fieldFocused,
                                              const std::optional<QString>& lastAppliedClipboardText)
{
    const QString text = clipboardText.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString candidate = Validators::normalizeDownloadableInput(text);
    if (candidate.isEmpty())
        return std::nullopt;
    const QString lastApplied = lastAppliedClipboardText.value_or(QString()).trimmed();
    const QString field = fieldText.trimmed();
    if (lastAppliedClipboardText && candidate == lastApplied)
        return std::nullopt;
    if (candidate == field)
        return std::nullopt;
    // Text being edited is protected only while the field is focused; an empty field, or one still
    // holding the last applied text, may be replaced.
    if (fieldFocused && !field.isEmpty() && field != lastApplied)
        return std::nullopt;
    if (!Validators::isLikelyMediaUrl(candidate))
        return std::nullopt;
    return candidate;
}

} // namespace korvel
