/*
 * Sorts URL kinds into recognised and unrecognised, builds the result for text that is no web
 * address, and prints a classification for diagnostics.
 */
#include "features/download_submission/domain/url_classification.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

bool UrlClassification::isKnownUrlType() const {
    switch (urlType) {
    case UrlType::video:
    case UrlType::playlist:
    case UrlType::channel:
    case UrlType::live:
    case UrlType::search:
        return true;
    case UrlType::unknown:
    case UrlType::notUrl:
        return false;
    }
    return false;
}

UrlClassification UrlClassification::notUrl(const QString& text) {
    UrlClassification classification;
    // The other fields keep their defaults, with urlType at notUrl and platform at unknown.
    classification.rawUrl = text;
    return classification;
}

QString UrlClassification::toString() const {
    const auto orNull = [](const std::optional<QString>& value) { return value.value_or(u"null"_s); };
    const QString offset = startTimestamp ? QString::number(startTimestamp->count()) + u"s"_s : u"null"_s;
    // The korvel:: prefix is needed because the member toString hides the free function.
    return u"UrlClassification("_s + name(platform) + u"/"_s + korvel::toString(urlType) + u", id="_s
         + orNull(itemId) + u", ts="_s + offset + u", playlist="_s + orNull(playlistId) + u")"_s;
}

} // namespace korvel
