// The picture gallery: ten pages of the game's pictures, each entry unlocked once the game has
// shown one of its variants, and a viewer that scrolls pictures larger than the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nivar::screens {

inline constexpr int kPicturePages = 10;
inline constexpr int kPicturesPerPage = 11;
inline constexpr int kPictureVariants = 18;
// Picture IDs by page; an empty ID is an empty slot.
extern const char kPictureTable[kPicturePages][kPicturesPerPage][20];
// "", "r1" ... "r17": variant v of ID x is the picture x + suffix, seen-register "@" + x + suffix.
std::string VariantSuffix(int variant);
std::string SeenRegister(std::string_view id, int variant);

// 0 closed with 45 or a right click, 3 with 50, 5 with 60, 255 ended by the quit flag.
int32_t PictureModeScreen();
void StartPictureGallery();

// Shows every variant of `id` that has been seen, one after the other, marking each as viewed.
// False when the quit flag ended it.
bool ViewPictureVariants(std::string_view id);

// How a picture of that size scrolls in the window: 0 not at all, 1 across, 2 up and down, 3 both.
int ScrollMode(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth,
               int32_t windowHeight);

}  // namespace nivar::screens
