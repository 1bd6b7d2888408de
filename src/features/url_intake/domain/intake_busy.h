#pragma once

#include <QObject>
#include <QString>

namespace korvel {

// Whether the intake is busy with a start, as the header shows it: its
// spinner and the label under the field while an extraction or a playlist
// session runs.
class IntakeBusy : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool busy() const = 0;
    // Empty while nothing has a label to show.
    virtual QString busyLabel() const = 0;

Q_SIGNALS:
    // The busy state or its label changed.
    void changed();
};

} // namespace korvel
