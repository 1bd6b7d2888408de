#pragma once

#include "features/download_model/domain/entities/source_input_hint.h"
#include "features/download_model/domain/services/url_classifier_service.h"

#include <QString>
#include <optional>

namespace korvel {

// A start's text judged once: the link it normalises to, that link's hint
// (and so its kind) and the refusal of a link too long for any tool. The header's start
// carries it through its checks, the hand-over and the single-URL road, so
// none of them normalises, classifies or measures the same text again.
struct ClassifiedLink {
    // The trimmed text it was made of.
    QString text;
    QString link;
    SourceInputHint hint;
    // The message key of a link refused for its length; none when it fits.
    std::optional<QString> overlongKey;

    // What the field holds, as the header's rules name it.
    SmartInputType kind() const { return smartInputTypeOf(hint.inputKind); }
    // A field that holds another text since needs its own classification.
    bool isOf(const QString& fieldText) const { return fieldText.trimmed() == text; }
};

ClassifiedLink classifyLink(const QString& text, const UrlClassifierService& classifier);

} // namespace korvel
