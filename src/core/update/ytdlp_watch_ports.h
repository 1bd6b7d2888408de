#pragma once

#include "core/binaries/binary_type.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Where a managed tool was found, reported by name.
enum class ToolLocation { bundled, managed, legacy, missing };
QString toString(ToolLocation location);

struct ToolProbe {
    std::optional<QString> version;
    ToolLocation location = ToolLocation::missing;
};

// Finds a managed tool and its version.
class ToolProbes {
public:
    virtual ~ToolProbes() = default;

    virtual QCoro::Task<ToolProbe> probe(BinaryType type) = 0;
};

// Whether a download runs now.
class ActiveDownloads {
public:
    virtual ~ActiveDownloads() = default;

    virtual bool any() const = 0;
};

} // namespace korvel
