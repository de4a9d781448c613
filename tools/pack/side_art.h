// The side panel picture of the default look: drawn here, so that a manifest
// without pictures still gets a finished Welcome and End page.
#pragma once
#include <stdint.h>

#include "tools/pack/picture_file.h"

namespace kpack {

// A deep blue vertical gradient with soft light rings, `width` x `height` pixels.
Picture DefaultSidePicture(int32_t width, int32_t height);

}  // namespace kpack
