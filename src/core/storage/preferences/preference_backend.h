#pragma once

#include "core/storage/preferences/preference_value.h"

#include <memory>
#include <qcorotask.h>
#include <utility>
#include <vector>

namespace korvel {

// Every stored key with its value, in the store's order.
using PreferenceEntries = std::vector<std::pair<QString, PreferenceValue>>;

// The durable copy behind a preference store. Owned through a shared_ptr, so
// a load or save that resumes after its store was closed can tell.
class PreferenceBackend : public std::enable_shared_from_this<PreferenceBackend> {
public:
    virtual ~PreferenceBackend() = default;
    // The durable entries; throws when they cannot be read at all.
    virtual QCoro::Task<PreferenceEntries> load() = 0;
    // Replaces the durable copy: true when accepted, false when refused;
    // throws on an error.
    virtual QCoro::Task<bool> save(PreferenceEntries entries) = 0;
};

} // namespace korvel
