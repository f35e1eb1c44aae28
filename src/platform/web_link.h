// The configuration window's links: whether the computer is on a network, and the system's
// browser opened at an address.
#pragma once

#include <string>

namespace nivar::platform {

// True when an interface other than the loopback is up with an address.
bool NetworkAvailable();
// Opens an http:// or https:// address in the user's browser; any other address (a file or a
// program the opener would start) is refused with *error.
bool OpenWebLink(const std::string& url, std::string* error);

}  // namespace nivar::platform
