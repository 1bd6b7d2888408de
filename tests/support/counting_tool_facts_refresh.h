#pragma once

#include "core/binaries/tool_facts_refresh.h"

#include <functional>

namespace korvel::test {

// "Check the tools again" that counts its calls and then runs what the test
// gives it (none by default).
class CountingToolFactsRefresh final : public ToolFactsRefresh {
public:
    explicit CountingToolFactsRefresh(std::function<void()> then = {})
        : m_then(std::move(then))
    {
    }
    void refresh() override
    {
        ++calls;
        if (m_then)
            m_then();
    }

    int calls = 0;

private:
    std::function<void()> m_then;
};

} // namespace korvel::test
