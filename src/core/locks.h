// The engine's locks and semaphores, made once and never destroyed: threads that are not
// joined at shutdown (fades, particles, stragglers past a time-out) may still touch them.
#pragma once

#include "platform/sync.h"

namespace nivar {

struct EngineLocks {
  platform::Lock config;            // every NIVAR.INI read (the current folder is process-wide)
  platform::BinarySemaphore frame;  // display surfaces and plane records while composing
  platform::Lock star;              // star-effect particles
  platform::Lock text;              // the shared glyph buffer
  platform::Lock variable;          // every register operation
  platform::BinarySemaphore movie;  // the movie slots
  platform::Lock scriptLoad;        // script loading and its staging buffer
  platform::Lock archive;           // pack file positions and reads
  platform::BinarySemaphore sound;  // sound channels and wave buffers
  platform::Lock log;               // log appends
  platform::Lock plane;             // one pixel operation on planes
  platform::Lock interpreter;       // thread creation, exclusive access, save points
  platform::Lock configWindow;      // the configuration window's open flag
  platform::Lock textInputBox;      // the text input box
  platform::Lock imageLoad;         // a whole composition or picture load
  platform::Lock movieFrame;        // the movie renderer's frame buffers
  platform::Lock pictureDecoding;   // the loose picture decoder's buffers
};

// Made on first use, which start-up forces before any other thread runs.
EngineLocks& Locks();

// The frame semaphore is never waited on longer than this.
inline constexpr uint32_t kFrameWaitMs = 3000;

}  // namespace nivar
