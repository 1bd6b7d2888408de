#pragma once

#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

namespace korvel {

// Hands yt-dlp the answer to a browser POST that may be sent only once.
// The POST goes out a single time, its body is wiped, and the manifest it
// answered is served at a private address on 127.0.0.1 for as long as the
// relay lives, so yt-dlp can read it as often as it likes without the site
// seeing the request twice.
class LoopbackRequestRelay final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxManifestBytes = 8 * 1024 * 1024;

    struct Upstream {
        // Browser headers of the POST ("Name: value").
        QStringList headers;
        std::optional<QString> userAgent;
        std::optional<QString> referer;
        std::optional<QString> proxyUrl;
        std::chrono::milliseconds timeout{30'000};
    };

    // Throws YtDlpException (browserContextRequired) whose message starts
    // with "ONE_SHOT_POST_REPLAY_BLOCKED:" for a request already sent,
    // "HTTP_429_ONE_SHOT_POST:" when the site rate limits it and
    // "ONE_SHOT_POST_STREAM_FAILED:" for any other failed answer.
    static QCoro::Task<std::unique_ptr<LoopbackRequestRelay>>
    open(std::shared_ptr<AdaptiveOneShotRequest> request, Upstream upstream);
    ~LoopbackRequestRelay() override;

    // The loopback address of the manifest; its path holds a random token.
    QString url() const;
    // Complete answers served so far.
    int servedCount() const { return m_served; }

private:
    LoopbackRequestRelay(AdaptiveManifestHint hint, QByteArray manifest);
    void listen();
    void accept();
    void answer(QTcpSocket* socket);

    AdaptiveManifestHint m_hint;
    QByteArray m_manifest;
    QByteArray m_path;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_served = 0;
};

} // namespace korvel
