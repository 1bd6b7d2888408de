#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The desktop clipboard's text, read when a paste or a clipboard check asks.
class ClipboardTextSource {
public:
    virtual ~ClipboardTextSource() = default;
    // None when empty, without text, or marked secret.
    virtual QCoro::Task<std::optional<QString>> readText() = 0;
};

} // namespace korvel
