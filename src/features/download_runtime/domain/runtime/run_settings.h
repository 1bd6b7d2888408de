#pragma once

#include <QString>

#include <optional>

namespace korvel {

// What a download's start, its retries and its output checks read of the
// user's settings, as they are at each call.
class RunSettings {
public:
    virtual ~RunSettings() = default;
    // How many downloads may run at once, within 1 to 10.
    virtual int slotLimit() const = 0;
    // The user's own arguments for the post-processors; empty without them.
    virtual QString postprocessorArguments() const = 0;
    // The single proxy address the app's own traffic uses; none for a direct
    // connection.
    virtual std::optional<QString> proxyAddress() const = 0;
    // The quality fallback switch: whether a YouTube HLS retry may take a
    // lower quality than the one chosen. On when the user never set it.
    virtual bool qualityFallbackEnabled() const = 0;
};

} // namespace korvel
