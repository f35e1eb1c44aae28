#include "core/locks.h"

namespace nivar {

EngineLocks& Locks() {
  static EngineLocks* locks = new EngineLocks();  // deliberately never freed
  return *locks;
}

}  // namespace nivar
