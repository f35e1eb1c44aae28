// Plain values that threads share without a lock (flags, holds, the key snapshot) are read and
// written whole, through atomic_ref, so no loop keeps a stale copy in a register.
#pragma once

#include <atomic>

namespace nivar {

template <typename T>
T LoadShared(T& value) {
  return std::atomic_ref<T>(value).load(std::memory_order_relaxed);
}
template <typename T>
void StoreShared(T& value, T v) {
  std::atomic_ref<T>(value).store(v, std::memory_order_relaxed);
}

}  // namespace nivar
