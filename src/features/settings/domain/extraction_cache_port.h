#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The entries of the extraction metadata cache: their total size and count.
struct ExtractionCacheCount {
    qint64 bytes = 0;
    int entries = 0;
};

// The extraction metadata cache as the platforms block sees it; each call
// runs off the window's thread. The size and the count come from one walk
// of the folder.
class ExtractionCachePort {
public:
    virtual ~ExtractionCachePort() = default;
    virtual QCoro::Task<ExtractionCacheCount> count() = 0;
    virtual QCoro::Task<> clear() = 0;
    virtual QString formatSize(qint64 bytes) const = 0;
};

// The application's one extraction cache behind that view (defined with the
// settings' wiring, over the cache service of the support folder).
extern const Provider<ExtractionCachePort> extractionCachePortProvider;

} // namespace korvel
