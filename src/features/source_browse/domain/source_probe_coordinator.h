#pragma once

#include "features/source_browse/domain/source_probe_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SourceBrowseAdapter;

using SourceInputClassifier = std::function<SourceInputHint(const QString& input)>;
using SourceBrowseAdapters = QList<std::shared_ptr<SourceBrowseAdapter>>;

struct SourceProbeOptions {
    // None: page 1, or the page of a playlist's anchored index.
    std::optional<int> pageNumber;
    std::optional<QString> cursor;
    std::optional<SourceInputScope> scopeOverride;
};

// Probes sources for one browse session: classifies the input, routes it to
// the first adapter that supports it and asks for one page. Each probe and
// each invalidate advances the generation, and a probe whose generation is
// no longer current resolves stale whatever its adapter answered.
class SourceProbeCoordinator final {
public:
    static constexpr int kPageSize = 20;

    SourceProbeCoordinator(SourceInputClassifier classify, SourceBrowseAdapters adapters,
                           std::optional<QString> proxyUrl);

    // Never throws for an adapter's failure.
    QCoro::Task<SourceProbeOutcome> probe(QString input, SourceProbeOptions options = {});
    void invalidate() { ++*m_generation; }

    const std::optional<QString>& proxyUrl() const { return m_proxyUrl; }

private:
    std::shared_ptr<SourceBrowseAdapter> firstSupporting(const SourceInputHint& hint) const;
    static SourceProbeOutcome failedOutcome(std::exception_ptr error, SourceInputHint hint, int pageNumber);

    SourceInputClassifier m_classify;
    SourceBrowseAdapters m_adapters;
    std::optional<QString> m_proxyUrl;
    // Shared with the probes in flight, which compare against it when their adapter answers.
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
};

} // namespace korvel
