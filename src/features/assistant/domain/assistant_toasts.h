#pragma once

#include <QString>

namespace korvel {

// The toasts the assistant raises, each given as its translation key.
class AssistantToasts {
public:
    virtual ~AssistantToasts() = default;
    virtual void success(const QString& key) = 0;
    virtual void warning(const QString& key) = 0;
    virtual void error(const QString& key) = 0;
};

} // namespace korvel
