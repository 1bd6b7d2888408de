#pragma once

#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_download_request.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

// What the batch import makes of dropped text: its valid links, and whether it
// is exactly one link with nothing else beside it.
struct DroppedLinks {
    QStringList valid;
    bool cleanSingle = false;
};

// What the shell asks of the notifications, the engine, the home screen and the
// downloads beside its required ports (ShellPorts). The start-up binds each to
// the service that provides it; one left unset is skipped (or answers the
// neutral value named beside it).
struct ShellServices {
    // A system notification.
    std::function<QCoro::Task<>(QString title, QString body)> notify;

    // The native engine: running downloads (0) and its shutdown (true when done in time).
    std::function<QCoro::Task<int>()> activeNativeDownloads;
    std::function<QCoro::Task<bool>()> shutdownNativeEngine;
    // The running downloads as stored, for measurements that must be
    // authoritative; the in-memory list when unset.
    std::function<QCoro::Task<QList<DownloadEntity>>()> readLiveDownloads;
    // Due scheduled downloads are started; the earliest scheduled time in ms since the epoch.
    std::function<QCoro::Task<>()> startDueScheduledDownloads;
    std::function<std::optional<qint64>()> earliestScheduledDownloadAt;

    // The batch import's reading of dropped text: its valid links and whether it
    // is one clean link; the shell's own reading when unset.
    std::function<DroppedLinks(const QString& text)> parseDroppedLinks;

    // The home screen's intake of the capture popup's requests, each done
    // once its start has ended; skipped while unset.
    std::function<QCoro::Task<>(QObject* home, CaptureDownloadRequest request, ProxyRouteSnapshot route)>
        homeCaptureDownload;
    std::function<QCoro::Task<>(QObject* home, QString url)> homeCapturePlaylistOpen;
    // The home screen runs one durable source execution, or resumes those
    // start-up recovery left runnable; the shell does not wait for either.
    std::function<void(QObject* home, QString executionId)> homeRunPlaylistExecution;
    std::function<void(QObject* home)> homeResumePlaylistExecutions;
    // The home list's batch selection empties.
    std::function<void()> clearBatchSelection;
    // Playlist sheets open now (0).
    std::function<int()> openPlaylistSheets;
    // The full-window player for a finished download.
    std::function<void(const DownloadEntity& download)> openExpandedPlayer;
    // The proxy that applies now.
    ProxyResolver proxyResolver;
};

} // namespace korvel
