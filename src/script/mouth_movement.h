// The speaking character's mouth: a thread replays the reveal of the voiced line, stretched over
// the voice's length, and picks a mouth frame by the character being revealed; the composer
// copies the current frame over the face.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/plane.h"

namespace nivar::script {

// The display ticks the reveal of `text` takes (a fading reveal: 23 for one character).
int32_t CountRevealTicks(std::string_view text, int32_t font, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, bool keepStyle, bool fadeIn);

// One mouth step's bookkeeping: `counter` and `closing` follow the character being revealed;
// the frame shown is (counter / 4) mod frameCount.
struct MouthCounter {
  int32_t counter = 0;
  int32_t closing = 0;
};
void StepMouthCounter(MouthCounter* c, bool closingCharacter, int32_t frameCount);
int32_t MouthFrame(const MouthCounter& c, int32_t frameCount);
// The two-byte codes (first byte in the low half) that close the mouth while revealed.
bool ClosesMouth(uint16_t code);

// Starts the thread for a filled slot, stopping one that runs. Stop waits up to a second for
// the thread and clears every slot's on flag.
void StartMouthMovement(int32_t slot);
void StopMouthMovement();

// The composer's step: each slot that is on copies its current frame over its child layer.
void DrawMouths(graphics::Plane& target);

}  // namespace nivar::script
