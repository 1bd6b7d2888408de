#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace korvel {

// Search suggestions for a typed text, as the search fields offer them.
class SearchSuggestions {
public:
    virtual ~SearchSuggestions() = default;
    virtual QCoro::Task<Result<QStringList>> getSuggestions(QString text) const = 0;
};

} // namespace korvel
