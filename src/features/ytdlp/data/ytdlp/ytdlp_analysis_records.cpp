#include "features/ytdlp/data/ytdlp/ytdlp_analysis_records.h"

namespace korvel {

void YtDlpAnalysisRecords::record(const QString& url, YtDlpAnalysisFacts facts) {
    m_order.removeOne(url);
    m_order.append(url);
    m_facts.insert(url, std::move(facts));
    while (m_order.size() > kMaxUrls) {
        m_facts.remove(m_order.takeFirst());
    }
}

std::optional<YtDlpAnalysisFacts> YtDlpAnalysisRecords::take(const QString& url) {
    const auto it = m_facts.find(url);
    if (it == m_facts.end()) {
        return std::nullopt;
    }
    YtDlpAnalysisFacts facts = it.value();
    m_facts.erase(it);
    m_order.removeOne(url);
    return facts;
}

} // namespace korvel
