#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace korvel {

// The preference naming other hosts for the suggestions, the chart and the
// country guess: a JSON object with any of "suggest", "charts" and "trace".
inline const QString kSearchEndpointsKey = QStringLiteral("youtube_search_endpoints");

// Where the search's web services are asked: the public hosts unless the
// preference names others, each HTTPS or plain HTTP to this machine only.
struct SearchEndpoints {
    QUrl suggest;
    QUrl charts;
    QUrl trace;

    static SearchEndpoints defaults();
    // A value that is no JSON object, or a host that is neither HTTPS nor
    // local, keeps the default (logged).
    static SearchEndpoints fromPreference(const std::optional<QString>& stored);
};

} // namespace korvel
