// The program's icon, a PNG drawn at build time and carried inside the program.
#pragma once

#include <cstdint>
#include <span>

namespace nivar {

std::span<const uint8_t> ProgramIconPng();

}  // namespace nivar
