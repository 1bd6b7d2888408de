#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace korvel {

enum class BinaryDownloadStatus { starting, downloading, extracting, completed, error };

QString toString(BinaryDownloadStatus status);

// One event of a tool download.
struct BinaryDownloadProgress {
    qint64 downloaded = 0;
    qint64 total = 0;
    BinaryDownloadStatus status = BinaryDownloadStatus::starting;
    std::optional<QString> message;

    static BinaryDownloadProgress starting() { return {0, 0, BinaryDownloadStatus::starting, std::nullopt}; }
    static BinaryDownloadProgress extracting() { return {0, 0, BinaryDownloadStatus::extracting, std::nullopt}; }
    static BinaryDownloadProgress completed() { return {0, 0, BinaryDownloadStatus::completed, std::nullopt}; }
    static BinaryDownloadProgress error(QString text) { return {0, 0, BinaryDownloadStatus::error, std::move(text)}; }
    static BinaryDownloadProgress downloading(qint64 done, qint64 total)
    {
        return {done, total, BinaryDownloadStatus::downloading, std::nullopt};
    }

    bool operator==(const BinaryDownloadProgress&) const = default;
};

// Receives the events of a download or install as they happen.
using ProgressSink = std::function<void(const BinaryDownloadProgress&)>;

} // namespace korvel
