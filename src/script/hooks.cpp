/*
 * Keeps one list of function pointers per hook, guarded by a single mutex. AddHook appends without
 * duplicates, and RunHooks calls each function from a copy of the list.
 */
#include "script/hooks.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace nivar::script {
namespace {

struct Hooks {
  std::mutex mutex;
  std::vector<HookFn> lists[static_cast<int>(Hook::kCount)];
};

// Never destroyed: threads that outlive the shutdown may still run hooks.
Hooks& GetHooks() {
  static Hooks* const hooks = new Hooks();
  return *hooks;
}

}  // namespace

void AddHook(Hook hook, HookFn fn) {
  Hooks& h = GetHooks();
  std::lock_guard lock(h.mutex);
  auto& list = h.lists[static_cast<int>(hook)];
  if (std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
}

void RunHooks(Hook hook) {
  std::vector<HookFn> list;
  {
    Hooks& h = GetHooks();
    std::lock_guard lock(h.mutex);
    // The copy is taken under the lock and the calls run outside it, so a hook may call AddHook
    // without deadlock. A hook added meanwhile runs only from the next RunHooks.
    list = h.lists[static_cast<int>(hook)];
  }
  for (HookFn fn : list) fn();
}

}  // namespace nivar::script
