#pragma once

#include <functional>
#include <memory>

class QThreadPool;

namespace korvel {

// Runs the jobs posted to it one at a time, in the order posted, away from
// the thread that posts them.
class SerialWorker {
public:
    virtual ~SerialWorker() = default;
    virtual void post(std::function<void()> job) = 0;
    // Returns once every job posted before the call has run.
    virtual void waitUntilIdle() = 0;
};

// One pool thread of its own.
class PoolSerialWorker final : public SerialWorker {
public:
    // Whether the thread runs at the GUI thread's weight or below it, as a
    // worker that walks a whole history does; a lowered one starts no process.
    enum class Weight { plain, background };

    explicit PoolSerialWorker(Weight weight = Weight::plain);
    ~PoolSerialWorker() override;
    void post(std::function<void()> job) override;
    void waitUntilIdle() override;

private:
    Weight m_weight;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace korvel
