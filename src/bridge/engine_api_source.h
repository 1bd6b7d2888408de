#pragma once

namespace korvel::bridge {

class EngineLibApi;

// Where the engine's API is found at the moment of a call: the parts that
// talk to the engine are built before the bridge comes up.
class EngineApiSource {
public:
    virtual ~EngineApiSource() = default;
    // Throws BridgeStateException while the bridge is not up.
    virtual EngineLibApi& api() const = 0;
};

} // namespace korvel::bridge
