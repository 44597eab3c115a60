#pragma once

#include <cstddef>

// What the tracking web API takes in one batch, shared by the game and the loopback tracking service
// so that the game never sends a batch the service must refuse.
namespace TrackingLimits {

// Bytes of a batch's form body ("payload=" and the escaped JSON, "&version=1.2").
inline constexpr size_t kMaxBatchBytes = 1024 * 1024;
// Arguments of one call, and bytes of each of their names and texts. A call beyond them makes its
// whole batch refused.
inline constexpr size_t kMaxArgs = 64;
inline constexpr size_t kMaxTextBytes = 1024;

}  // namespace TrackingLimits
