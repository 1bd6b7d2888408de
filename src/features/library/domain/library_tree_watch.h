#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace korvel {

// Changes anywhere in a folder tree, told as they happen, without saying
// which: the listener reconciles the whole library.
class LibraryTreeWatch {
public:
    // Holds the watch; it ends when the last holder lets go.
    using Subscription = std::shared_ptr<void>;
    virtual ~LibraryTreeWatch() = default;
    virtual Subscription watch(QString root, std::function<void()> onChange) = 0;
};

} // namespace korvel
