// Choosing the background picture that fits the screen from a table of sizes.
#pragma once
#include <stdint.h>

// `table` is the screen-size chunk body: u32 count, then count pairs (i32 width,
// i32 height). Returns the index of the chosen picture, or -1 for none (an empty
// or damaged table). The smallest picture that covers the screen in at least one
// dimension wins; when none does, the largest.
int32_t ChooseBackgroundPicture(const uint8_t* table, uint32_t length, int32_t screenWidth,
                                int32_t screenHeight);
