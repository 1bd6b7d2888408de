#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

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
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(bool sending READ isSending NOTIFY changed)
    Q_PROPERTY(bool sendFailed READ sendFailed NOTIFY changed)
public:
    // The body the backend would receive for a report, scrubbed and cut.
    using Payload = std::function<Json(const CrashSubmission&)>;

    SessionEndBannerModel(std::shared_ptr<CrashSignalsController> controller, Payload payload,
                          QObject* parent = nullptr);

    bool isVisible() const;
    QString crashSentence() const;
    QString interruptedSentence() const;
    bool canSendReport() const;
    QString previewText() const;
    bool isSending() const { return m_sending; }
    bool sendFailed() const { return m_failed; }

    Q_INVOKABLE void dismiss();
    // Sends the held report by the user's choice; `sent` follows a success.
    Q_INVOKABLE void send();

Q_SIGNALS:
    void changed();
    void sent();

private:
    std::shared_ptr<CrashSignalsController> m_controller;
    Payload m_payload;
    bool m_sending = false;
    bool m_failed = false;
};

} // namespace korvel
