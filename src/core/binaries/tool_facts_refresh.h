#pragma once

namespace korvel {

// "Check the tools again": every tool provider asks the tool manager again
// on its next read. An owner that offers it holds this, not the container.
class ToolFactsRefresh {
public:
    virtual ~ToolFactsRefresh() = default;
    virtual void refresh() = 0;
};

} // namespace korvel
