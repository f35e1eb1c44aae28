/*
 * Runs a body on a detached thread that sets a shared exit event on return, so stopping waits on
 * the event, not a join.
 */
#include "platform/thread.h"

#include <system_error>
#include <thread>

namespace nivar::platform {

bool ThreadSlot::Start(std::function<void()> body) {
  auto exited = std::make_shared<Event>();
  try {
    std::thread([exited, body = std::move(body)] {
      body();
      exited->Set();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  // Set only after a thread started; a failed start keeps the previous event.
  exited_ = std::move(exited);
  return true;
}

bool ThreadSlot::WaitExit(uint32_t timeoutMs) {
  return !exited_ || exited_->Wait(timeoutMs);
}

}  // namespace nivar::platform
