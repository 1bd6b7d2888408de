#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// Asks the user for the format of an execution that waits for one, in the
// quick download sheet; completes once the sheet is answered or closed.
class HeroFormatChoice {
public:
    virtual ~HeroFormatChoice() = default;

    virtual QCoro::Task<> chooseHeroDownloadOptions(QString executionId) = 0;
};

} // namespace korvel
