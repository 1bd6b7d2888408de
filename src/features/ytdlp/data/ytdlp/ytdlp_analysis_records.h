#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace korvel {

// The facts of one URL's last extraction: how yt-dlp ran ("route": "engine",
// or "direct" with its "direct_reason"), whether it succeeded, the failure's
// "error_type", and on success "format_count", "is_live" and "live_status".
using YtDlpAnalysisFacts = QVariantMap;

// The facts of the latest extractions by URL, until their caller takes them.
// Extractions whose facts nobody takes are forgotten oldest first.
class YtDlpAnalysisRecords final {
public:
    static constexpr int kMaxUrls = 64;

    void record(const QString& url, YtDlpAnalysisFacts facts);
    // Removes the URL's facts; none when there are none.
    std::optional<YtDlpAnalysisFacts> take(const QString& url);

private:
    QMap<QString, YtDlpAnalysisFacts> m_facts;
    // Oldest first.
    QStringList m_order;
};

} // namespace korvel
