#pragma once

#include "platform/message_box.h"

namespace nivar::platform {

// Boxes shown with SDL; closing a box counts as its cancelling answer.
MessageBoxBackend& SdlMessageBoxBackend();

}  // namespace nivar::platform
