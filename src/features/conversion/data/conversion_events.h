#pragma once

#include "core/utils/process/latch.h"
#include "core/utils/process/process_cancellation.h"
#include "features/conversion/domain/conversion_progress.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

using ConversionSink = std::function<void(const ConversionProgress&)>;

// The listener's hold on one engine operation: it hears the events until it
// stops, and stopping ends the running child and waits for its exit.
class ConversionRun {
public:
    virtual ~ConversionRun() = default;
    virtual QCoro::Task<> stop() = 0;
    // The operation is over (or never started).
    virtual bool hasEnded() const = 0;
};

// The operation's side of that hold.
class ConversionEvents final : public ConversionRun {
public:
    explicit ConversionEvents(ConversionSink sink)
        : m_sink(std::move(sink)) {}

    // Events of one step, changed on their way to this listener; the step
    // hears the listener leave like the whole operation does.
    std::shared_ptr<ConversionEvents>
    mapped(std::function<ConversionProgress(const ConversionProgress&)> change) {
        auto step = std::make_shared<ConversionEvents>(
            [this, change](const ConversionProgress& event) { emitEvent(change(event)); });
        step->m_left = m_left;
        return step;
    }

    void emitEvent(const ConversionProgress& event) {
        if (!m_left->isCompleted() && m_sink)
            m_sink(event);
    }
    bool hasLeft() const { return m_left->isCompleted(); }
    // Completes when the listener stops.
    const std::shared_ptr<ProcessCancellation>& leaving() const { return m_left; }
    // Nothing is heard after the ending, so the sink goes here: a listener
    // that keeps this run where its own sink reaches it is not held forever.
    // The operation ends from its own code, never from inside the sink.
    void end() {
        m_sink = nullptr;
        m_ended->open();
    }

    QCoro::Task<> stop() override {
        const auto ended = m_ended;
        m_left->cancel();
        co_await ended->wait();
    }
    bool hasEnded() const override { return m_ended->isOpen(); }

private:
    ConversionSink m_sink;
    std::shared_ptr<ProcessCancellation> m_left = ProcessCancellation::create();
    std::shared_ptr<Latch> m_ended = std::make_shared<Latch>();
};

} // namespace korvel
