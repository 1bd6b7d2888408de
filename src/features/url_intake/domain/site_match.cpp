#include "features/url_intake/domain/site_match.h"

namespace korvel {

bool hostNamesSite(const QString& lowerCaseHost, QLatin1StringView fragment) {
    if (!fragment.contains(QLatin1Char('.'))) {
        return lowerCaseHost.contains(fragment);
    }
    const bool openEnded = fragment.endsWith(QLatin1Char('.'));
    for (qsizetype at = lowerCaseHost.indexOf(fragment); at >= 0; at = lowerCaseHost.indexOf(fragment, at + 1)) {
        const qsizetype end = at + fragment.size();
        const bool startsLabel = at == 0 || lowerCaseHost.at(at - 1) == QLatin1Char('.');
        const bool endsLabel = openEnded || end == lowerCaseHost.size() || lowerCaseHost.at(end) == QLatin1Char('.');
        if (startsLabel && endsLabel) {
            return true;
        }
    }
    return false;
}

} // namespace korvel
