#pragma once

#include "core/utils/json.h"

#include <QString>

namespace korvel {

// The trail of what the application did, sent along with a later error
// report so the report shows what led to it. Adding one never throws.
class Breadcrumbs {
public:
    virtual ~Breadcrumbs() = default;

    virtual void addBreadcrumb(const QString& message, const Json& data) = 0;
};

} // namespace korvel
