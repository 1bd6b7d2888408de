#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Where an opened page went.
enum class BrowserOpenResult { inAppOpened, chromiumForkOpened, chromiumForkFailed, chromiumForkUnavailable };

QString toString(BrowserOpenResult result);

// Every "open in browser" of the application: the page in the in-app
// browser, or the in-app browser alone when the text is no web address.
class BrowserOpenCoordinator {
public:
    virtual ~BrowserOpenCoordinator() = default;
    virtual QCoro::Task<BrowserOpenResult> open(std::optional<QString> url) = 0;
};

// Defined in the browser's wiring.
extern const Provider<BrowserOpenCoordinator> browserOpenCoordinatorProvider;

} // namespace korvel
