#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class CrashSignalsController;
struct CrashSubmission;

// The session-end card of the home screen: what ended badly, and the held
// crash report to preview and send.
class SessionEndBannerModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the home screen")
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString crashSentence READ crashSentence NOTIFY changed)
    Q_PROPERTY(QString interruptedSentence READ interruptedSentence NOTIFY changed)
    Q_PROPERTY(bool canSendReport READ canSendReport NOTIFY changed)
    Q_PROPERTY(bool canResume READ canResume NOTIFY changed)
    Q_PROPERTY(bool includeLog READ includeLog WRITE setIncludeLog NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(bool sending READ isSending NOTIFY changed)
    Q_PROPERTY(bool sendFailed READ sendFailed NOTIFY changed)
public:
    // The body the backend would receive for a report, scrubbed and cut.
    using Payload = std::function<Json(const CrashSubmission&)>;
    struct Actions {
        // Retries the interrupted downloads of the card.
        std::function<void(const QList<qint64>&)> resume;
        // The last lines of today's application log, scrubbed; empty when none.
        std::function<QCoro::Task<QString>()> recentLog;
    };

    SessionEndBannerModel(std::shared_ptr<CrashSignalsController> controller, Payload payload,
                          Actions actions = {}, QObject* parent = nullptr);

    bool isVisible() const;
    QString crashSentence() const;
    QString interruptedSentence() const;
    bool canSendReport() const;
    bool canResume() const;
    bool includeLog() const { return m_includeLog; }
    // Turning the log on loads it once; the preview and the report carry it.
    void setIncludeLog(bool include);
    QString previewText() const;
    bool isSending() const { return m_sending; }
    bool sendFailed() const { return m_failed; }

    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void resume();
    // Sends the held report by the user's choice; `sent` follows a success.
    Q_INVOKABLE void send();

Q_SIGNALS:
    void changed();
    void sent();

private:
    std::shared_ptr<CrashSignalsController> m_controller;
    std::optional<QString> logToSend() const;
    QCoro::Task<> loadLog();
    QCoro::Task<> sendReport(std::shared_ptr<CrashSignalsController> controller, std::optional<QString> log);

    Payload m_payload;
    Actions m_actions;
    bool m_includeLog = false;
    std::optional<QString> m_log;
    bool m_sending = false;
    bool m_failed = false;
};

} // namespace korvel
