#pragma once

#include <QObject>
#include <QPointer>

namespace korvel {

// The home screen's item while the screen is shown, else none: read each
// time it is asked, so a flow that waited learns whether it may still show.
class HomeShownView {
public:
    virtual ~HomeShownView() = default;

    virtual QPointer<QObject> shownView() const = 0;
};

} // namespace korvel
