#pragma once

namespace korvel {

// What one recovery run made of the journal rows it found.
struct LibraryRecoveryReport {
    int recovered = 0;
    int discarded = 0;
    // Left in place: the state on disk cannot be decided safely.
    int unresolved = 0;
    bool operator==(const LibraryRecoveryReport&) const = default;
};

} // namespace korvel
