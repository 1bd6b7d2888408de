#pragma once

#include "core/errors/coded_error.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace korvel {

// A call whose other side has no handler, by its code: "CHANNEL_UNREGISTERED"
// or "CHANNEL_NOT_FOUND".
class WindowChannelError final : public CodedError<std::runtime_error> {
public:
    explicit WindowChannelError(QString code)
        : CodedError(std::move(code)) {}
};

// This engine's end of a named window channel: one handler for the calls
// coming in, and calls out to the other engine's handler.
class CaptureWindowChannel {
public:
    using Handler = std::function<QCoro::Task<Json>(QString method, Json argument)>;
    virtual ~CaptureWindowChannel() = default;
    virtual void setHandler(Handler handler) = 0;
    virtual void clearHandler() = 0;
    // The other side's answer; throws WindowChannelError without a handler there.
    virtual QCoro::Task<Json> invoke(QString method, Json argument) = 0;
};

// The child windows of this process as the main window sees them.
class CaptureWindowEngine {
public:
    struct ChildWindow {
        qint64 id = 0;
        QString argumentText;
    };
    virtual ~CaptureWindowEngine() = default;
    // Every child window still open, in a stable order.
    virtual QList<ChildWindow> windows() const = 0;
    // Opens a child window of that type from its arguments, hidden.
    virtual QCoro::Task<qint64> create(QString argumentText, QString windowType) = 0;
    virtual QCoro::Task<> show(qint64 id) = 0;
    virtual QCoro::Task<> hide(qint64 id) = 0;
    virtual std::shared_ptr<CaptureWindowChannel> channel(const QString& name) = 0;
};

} // namespace korvel
