#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"
#include "core/utils/async/lifetime.h"
#include "features/lan_transfer/presentation/lan_transfer_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// What the send-to-device dialog shows.
class LanTransferUiState {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString message MEMBER message)

public:
    enum class Kind { preparing, running, failed };
    Q_ENUM(Kind)

    Kind kind = Kind::preparing;
    // Running: the latest report.
    LanTransferState report;
    // Failed: the text to show.
    QString message;

    static LanTransferUiState running(LanTransferState report) { return {Kind::running, report, {}}; }
    static LanTransferUiState failed(QString message) { return {Kind::failed, {}, std::move(message)}; }
    bool operator==(const LanTransferUiState&) const = default;
};

// Starts one transfer session for the dialog and asks for its state every
// 400 ms until it fails, finishes or the dialog closes; closing ends the
// session, and late answers change nothing.
class LanTransferController final : public StateNotifier<LanTransferUiState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showLanTransferDialog")
    Q_PROPERTY(LanTransferUiState state READ state NOTIFY stateChanged)
    // What the dialog draws: "preparing", "running" or "failed".
    Q_PROPERTY(QString view READ view NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY stateChanged)

public:
    static constexpr Microseconds kPollInterval = std::chrono::milliseconds(400);
    static inline const QString kNoSingleNetworkText =
        QStringLiteral("Connect this computer to a single Wi-Fi or LAN network first.");

    LanTransferController(std::shared_ptr<LanTransferService> service, QList<qint64> downloadIds,
                          std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~LanTransferController() override;

    QCoro::Task<> start();
    QString view() const;
    QString message() const { return state().message; }
    bool finished() const { return state().report.finished; }
    // When the dialog closes; sends `disposed` once.
    Q_INVOKABLE void dispose();
    bool isPolling() const { return bool(m_poll); }

Q_SIGNALS:
    void disposed();

private:
    static bool stillShown(const Lifetime& life, LanTransferService& service,
                           const std::optional<LanTransferSessionHandle>& session);
    QCoro::Task<> refresh();
    void fail(QString message);
    void failUnexpected(const std::exception_ptr& error);

    std::shared_ptr<LanTransferService> m_service;
    QList<qint64> m_downloadIds;
    std::shared_ptr<TimerSource> m_timers;
    std::optional<LanTransferSessionHandle> m_session;
    std::unique_ptr<TimerSource::Handle> m_poll;
    // Ends when the dialog closes or the controller goes.
    LifetimeScope m_shown;
};

} // namespace korvel
