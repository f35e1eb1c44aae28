/*
 * Asks the system for its interface list and hands checked web addresses to SDL's URL opener.
 */
#include "platform/web_link.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace nivar::platform {

bool NetworkAvailable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // The loop stops at the first non-loopback interface that is up and has an address.
  for (const ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
    up = a->ifa_addr != nullptr && (a->ifa_flags & IFF_UP) != 0 &&
         (a->ifa_flags & IFF_LOOPBACK) == 0;
  }
  freeifaddrs(list);
  return up;
}

bool OpenWebLink(const std::string& url, std::string* error) {
  // rfind from position 0 matches only a prefix, and case-sensitively.
  const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!web || url.find_first_of(" \t\r\n") != std::string::npos) {
    *error = "not a web address: " + url;
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    *error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace nivar::platform
