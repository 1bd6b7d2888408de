#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

// Which of the URLs some playlist or source execution holds: the answer
// comes now and again after every change; the watch lasts as long as the
// handle.
class AcceptedSourceUrls {
public:
    virtual ~AcceptedSourceUrls() = default;
    virtual std::shared_ptr<void> watch(QSet<QString> urls,
                                        std::function<void(QSet<QString>)> onAccepted) = 0;
};

} // namespace korvel
