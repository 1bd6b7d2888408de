#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Where the extraction cache keeps its one JSON text.
class ExtractionCacheStore {
public:
    virtual ~ExtractionCacheStore() = default;
    // None when nothing is stored or the text cannot be read.
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    // Whether the text is now stored; a failed write leaves the old text.
    virtual QCoro::Task<bool> write(QString text) = 0;
};

// A file of its own, so that each change does not rewrite the preference
// store. Written whole under a temporary name, flushed, then renamed.
class FileExtractionCacheStore final : public ExtractionCacheStore {
public:
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    explicit FileExtractionCacheStore(QString path);
    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<bool> write(QString text) override;

private:
    QString m_path;
};

} // namespace korvel
