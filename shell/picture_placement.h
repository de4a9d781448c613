// How the full-screen background shows its picture: tiled, stretched over the
// client area, or placed once by the alignment flags of the configuration.
#pragma once
#include <stdint.h>

enum PictureFit : uint32_t { kFitTile, kFitStretch, kFitPlace };

// Tiling wins over stretching, stretching over placing.
PictureFit BackgroundPictureFit(uint32_t configFlags);

// Where a placed picture of w x h goes in a client area of clientRight x
// clientBottom: right or bottom alignment wins over centring on the same axis;
// centring rounds towards zero and may give negative positions.
void PlacedPictureOrigin(uint32_t configFlags, int32_t clientRight, int32_t clientBottom, int32_t w,
                         int32_t h, int32_t* x, int32_t* y);
