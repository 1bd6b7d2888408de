#pragma once

#include "core/network/state_cell.h"
#include "core/providers/provider.h"
#include "features/incidents/domain/failure_advice.h"

#include <optional>
#include <tuple>

namespace korvel {

// A failure card's advice: the default advice id of its error, the
// download's telemetry key and the error code.
using CardAdviceKey = std::tuple<std::optional<QString>, QString, QString>;

// What the failure card of one download shows; recomputed when a disproof
// is recorded or the feed's published advice changes.
extern const ProviderFamily<StateCell<CardAdvice>, CardAdviceKey> cardAdviceProvider;
// Whether the sign-in suggestion of a failed download (by failure id) is
// withheld: a bot wall that an incident explains, or that signing in
// already failed to get past.
extern const ProviderFamily<StateCell<bool>, QString> signInSuppressedProvider;

} // namespace korvel
