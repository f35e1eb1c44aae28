/*
 * One process-wide settings record, made on first call with its declared defaults.
 */
#include "core/user_settings.h"

namespace nivar {

UserSettings& Settings() {
  static UserSettings settings;
  return settings;
}

}  // namespace nivar
