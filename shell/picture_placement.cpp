/*
 * Turns the configuration flags into how the background picture is fitted and, for a placed
 * picture, where its top-left corner goes.
 */
#include "shell/picture_placement.h"

#include "package/record_layout.h"

PictureFit BackgroundPictureFit(uint32_t configFlags) {
    if (configFlags & kTilePicture) return kFitTile;
    if (configFlags & kStretchPicture) return kFitStretch;
    return kFitPlace;
}

void PlacedPictureOrigin(uint32_t configFlags, int32_t clientRight, int32_t clientBottom, int32_t w,
                         int32_t h, int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
    // For a client 800 wide and a picture 300 wide, right alignment gives x 500 and centring gives
    // x 250.
    if (configFlags & kAlignPictureRight)
        *x = clientRight - w;
    else if (configFlags & kCentrePictureX)
        *x = (clientRight - w) / 2;
    if (configFlags & kAlignPictureBottom)
        *y = clientBottom - h;
    else if (configFlags & kCentrePictureY)
        *y = (clientBottom - h) / 2;
}
