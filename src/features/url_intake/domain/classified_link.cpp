/*
 * The hint and the length check both judge the normalised link rather than the typed text, while
 * the trimmed text is kept for isOf to compare with the field.
 */
#include "features/url_intake/domain/classified_link.h"

#include "core/utils/url/validators.h"
#include "features/download_submission/domain/start_input_check.h"

namespace korvel {

ClassifiedLink classifyLink(const QString& text, const UrlClassifierService& classifier) {
    ClassifiedLink classified;
    classified.text = text.trimmed();
    classified.link = Validators::normalizeDownloadableInput(classified.text);
    classified.hint = classifier.classifySource(classified.link);
    classified.overlongKey = overlongLinkMessageKey(classified.link);
    return classified;
}

} // namespace korvel
