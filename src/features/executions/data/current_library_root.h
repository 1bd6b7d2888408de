#pragma once

#include "core/providers/current_value.h"
#include "features/executions/data/execution_engine_ports.h"

namespace korvel {

// The Library Root the library's settings hold, read afresh each time.
class CurrentLibraryRoot final : public ExecutionLibraryRoot {
public:
    explicit CurrentLibraryRoot(CurrentValue<QString> root)
        : m_root(std::move(root)) {}

    QString libraryRoot() const override { return *m_root(); }

private:
    CurrentValue<QString> m_root;
};

} // namespace korvel
