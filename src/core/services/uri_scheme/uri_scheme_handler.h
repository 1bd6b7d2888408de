#pragma once

#include "core/utils/url/uri.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

// Receives the links of the brand's URI scheme, from the launch arguments or
// from a later launch that handed its link over, and routes them by host:
// "download" to the download callback, "browser-update" to the companion's
// update hand-off. Links delivered before `initialize` wait in arrival order
// (a bounded queue) and run once the handler is ready.
class UriSchemeHandler final : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<QCoro::Task<>(Uri uri)>;
    static constexpr int kMaxQueuedLinks = 32;

    UriSchemeHandler(QString scheme, Callback download, Callback browserUpdate, QObject* parent = nullptr);

    // Idempotent; runs the links that waited.
    void initialize();
    bool initialized() const { return m_initialized; }

    // True when the link is of this scheme.
    QCoro::Task<bool> handleUri(std::optional<Uri> uri);
    QCoro::Task<bool> handleLaunchArguments(QStringList arguments);

    // A link text handed over by another launch; parsed leniently.
    void deliver(const QString& text);

private:
    QCoro::Task<> handleDelivered(QString text);

    QString m_scheme;
    Callback m_download;
    Callback m_browserUpdate;
    bool m_initialized = false;
    QStringList m_queued;
};

} // namespace korvel
