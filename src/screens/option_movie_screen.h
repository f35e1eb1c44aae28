// The option-movie screen (screen code 11): four game options, the first of which plays a preview
// movie through a window-shaped mask; and the rule that lets an option switch a script's movie
// layer on or off, run when the screen closes and when a game is loaded.
#pragma once

#include <cstdint>

namespace nivar::screens {

// 1 when the player closed it (190 or a right click), 0 when the quit flag ended it.
int32_t OptionMovieScreen();

// Reads "_MovieLayer", "_MovieOption", "_MoviePlayFlg", "_MovieFileName", "_MovieVariety[0]"
// and "_MovieLoopFlg": with the option off the layer is switched off and no movie slot is in
// use; with it on the layer shows the movie and the slot of the layer's FlipPlane records it, to
// be started when the movies are next rebuilt. Values that name no layer, option, FlipPlane slot
// or fitting file name are reported and change nothing.
void ApplyOptionMovieLayer();

// Registers the screen for code 11 and for SpecialScreenOpen's type 0, and the rule with the
// restore.
void StartOptionMovieScreen();

}  // namespace nivar::screens
