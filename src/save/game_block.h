// The game-state block: one play-through's state gathered from every subsystem's share, as save
// points, choice save points, quick saves and slot saves keep it. Plain data in one fixed layout;
// slot saves of earlier builds read back only while every offset below stays where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "graphics/graphics_state.h"
#include "graphics/layers.h"
#include "movie/movie_records.h"
#include "save/save_files.h"
#include "script/script_state.h"
#include "sound/sound.h"
#include "text/font.h"
#include "text/message_window.h"

namespace nivar::save {

inline constexpr int kThumbnailWidth = 128;
inline constexpr int kThumbnailHeight = 72;
inline constexpr size_t kThumbnailSize = size_t{kThumbnailWidth} * kThumbnailHeight * 3;
// Room for a name of every plane the engine accepts (GraPlanes and FlipPlanes).
inline constexpr int kPlaneNameCapacity = graphics::kMaxPlaneLimit + graphics::kMaxFlipPlaneLimit;

namespace game_offsets {
inline constexpr size_t kThumbnails = sizeof(SaveTime);
inline constexpr size_t kFixedThumbnail = kThumbnails + 2 * kThumbnailSize;
inline constexpr size_t kScript = kFixedThumbnail + sizeof(int32_t);
inline constexpr size_t kLayers = kScript + sizeof(script::ScriptGameState);
inline constexpr size_t kPlaneNames = kLayers + sizeof(graphics::LayerTables);
inline constexpr size_t kWndPlaneNames =
    kPlaneNames + size_t{kPlaneNameCapacity} * graphics::kPlaneNameSize;
inline constexpr size_t kWndPlaneNamesEnd =
    kWndPlaneNames + size_t{graphics::kWndPlaneCount} * graphics::kWndPlaneNameSize;
inline constexpr size_t kFonts = (kWndPlaneNamesEnd + 7) / 8 * 8;
inline constexpr size_t kMessage = kFonts + sizeof(text::FontRecord) * text::kFontTableCapacity;
inline constexpr size_t kMessageEnd = kMessage + sizeof(text::MessageWindowState);
inline constexpr size_t kChannelNames = 1644796;
inline constexpr size_t kChannelNamesEnd =
    kChannelNames + sound::kRecordedChannels * sound::kRecordNameSize;
inline constexpr size_t kChannelCommands = 1645308;
inline constexpr size_t kChannelStreams = 1645348;
inline constexpr size_t kChannelStreamsEnd =
    kChannelStreams + sound::kRecordedChannels * sizeof(int32_t);
inline constexpr size_t kMovieSlots = kChannelStreamsEnd;
inline constexpr size_t kMovieSlotsEnd = kMovieSlots + sizeof(movie::MovieSlotRecords);
}  // namespace game_offsets

struct GameStateBlock {
  SaveTime time;  // local time of the last slot save
  // What the save screens show: two 128 x 72 pictures, 24-bit bottom-up rows (the save screen
  // keeps the first), and whether a script fixed them. The text line and comment shown beside
  // them are the story's message text and the state text in `script`.
  uint8_t thumbnails[2][kThumbnailSize];
  int32_t fixedThumbnail;
  script::ScriptGameState script;
  graphics::LayerTables layers;
  char planeNames[kPlaneNameCapacity][graphics::kPlaneNameSize];  // by plane number
  char wndPlaneNames[graphics::kWndPlaneCount][graphics::kWndPlaneNameSize];
  uint8_t reserved0[game_offsets::kFonts - game_offsets::kWndPlaneNamesEnd];
  text::FontRecord fonts[text::kFontTableCapacity];
  text::MessageWindowState message;
  uint8_t reserved1[game_offsets::kChannelNames - game_offsets::kMessageEnd];
  char channelNames[sound::kRecordedChannels][sound::kRecordNameSize];
  uint8_t reserved2[game_offsets::kChannelCommands - game_offsets::kChannelNamesEnd];
  uint8_t channelCommands[sound::kRecordedChannels];
  uint8_t reserved3[game_offsets::kChannelStreams - game_offsets::kChannelCommands -
                    sound::kRecordedChannels];
  int32_t channelStreams[sound::kRecordedChannels];
  movie::MovieSlotRecords movieSlots;
  uint8_t reserved4[kGameBlockSize - game_offsets::kMovieSlotsEnd];
};

static_assert(sizeof(GameStateBlock) == kGameBlockSize);
static_assert(std::is_trivially_copyable_v<GameStateBlock>);
static_assert(std::is_standard_layout_v<GameStateBlock>);
static_assert(offsetof(GameStateBlock, time) == 0);
static_assert(offsetof(GameStateBlock, thumbnails) == game_offsets::kThumbnails);
static_assert(offsetof(GameStateBlock, fixedThumbnail) == game_offsets::kFixedThumbnail);
static_assert(offsetof(GameStateBlock, script) == game_offsets::kScript);
static_assert(offsetof(GameStateBlock, layers) == game_offsets::kLayers);
static_assert(offsetof(GameStateBlock, planeNames) == game_offsets::kPlaneNames);
static_assert(offsetof(GameStateBlock, wndPlaneNames) == game_offsets::kWndPlaneNames);
static_assert(offsetof(GameStateBlock, fonts) == game_offsets::kFonts);
static_assert(offsetof(GameStateBlock, message) == game_offsets::kMessage);
static_assert(offsetof(GameStateBlock, channelNames) == 1644796);
static_assert(offsetof(GameStateBlock, channelCommands) == 1645308);
static_assert(offsetof(GameStateBlock, channelStreams) == 1645348);
static_assert(offsetof(GameStateBlock, movieSlots) == game_offsets::kMovieSlots);

}  // namespace nivar::save
