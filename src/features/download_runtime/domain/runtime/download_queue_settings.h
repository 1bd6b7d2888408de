#pragma once

namespace korvel {

// The settings the download queue reads afresh at every step.
class DownloadQueueSettings {
public:
    virtual ~DownloadQueueSettings() = default;
    // Queued rows start on their own, in queue order.
    virtual bool autoStartDownloads() const = 0;
    // The user's limit of downloads running at once, before it is bounded.
    virtual int maxConcurrentDownloads() const = 0;
};

} // namespace korvel
