#pragma once

#include "core/platform/path_service.h"

namespace korvel::test {

// The system's download folder at a path of the test's own.
class DownloadsAt final : public PathService {
public:
    explicit DownloadsAt(QString downloads)
        : m_downloads(std::move(downloads)) {}
    QString applicationSupportDirectory() const override { return m_downloads; }
    QString applicationCacheDirectory() const override { return m_downloads; }
    std::optional<QString> downloadsDirectory() const override { return m_downloads; }

private:
    QString m_downloads;
};

} // namespace korvel::test
