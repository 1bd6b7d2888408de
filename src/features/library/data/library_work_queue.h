#pragma once

#include "core/network/async_queue.h"

namespace korvel {

// Library changes that touch disk and database (repository writes, root
// changes, recovery, discovery) take turns, so none meets another's folder
// half renamed. Reads never wait here.
class LibraryWorkQueue final {
public:
    auto enter() { return m_queue.enter(); }

private:
    AsyncQueue m_queue;
};

} // namespace korvel
