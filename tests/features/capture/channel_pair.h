#pragma once

#include "features/capture/presentation/capture_window_engine.h"

namespace korvel::test {

// One end of an in-test channel; a call reaches the other end's handler, and
// fails as a real channel does when none is registered there.
class ChannelEnd final : public CaptureWindowChannel {
public:
    ChannelEnd* other = nullptr;
    Handler handler;
    void setHandler(Handler next) override { handler = std::move(next); }
    void clearHandler() override { handler = nullptr; }
    QCoro::Task<Json> invoke(QString method, Json argument) override {
        if (!other->handler)
            throw WindowChannelError(QStringLiteral("CHANNEL_UNREGISTERED"));
        auto answering = other->handler(std::move(method), std::move(argument));
        co_return co_await std::move(answering);
    }
    static void join(ChannelEnd& a, ChannelEnd& b) {
        a.other = &b;
        b.other = &a;
    }
};

} // namespace korvel::test
