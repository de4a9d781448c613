// The wizard's look as kestrel-pack writes it: the default look of every page
// type, laid out for the window's size and scaled for 96 or 120 DPI, with the
// manifest's changes applied, and the pictures it needs.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/pack/config_record.h"
#include "tools/pack/container_writer.h"
#include "tools/pack/manifest.h"

namespace kpack {

// Sizes of the default look, in pixels at 96 DPI.
constexpr int32_t kDefaultHeaderHeight = 58;
constexpr int32_t kDefaultSideWidth = 164;

// `value` (pixels at 96 DPI) at `dpi`, rounded to the nearest pixel.
int32_t ScaleToDpi(int32_t value, int32_t dpi);

// The default controls, in pixels at 96 DPI, for a page area of the given size
// (the client area less the side panel, header band and button bar). The
// version choice page gets one radio button per variant (at most 16).
std::vector<PageControl> DefaultPageControls(uint8_t pageType, int32_t areaWidth,
                                             int32_t areaHeight, int variantCount);
// Title and subtitle in a header band; `pictureReserve` pixels at the right are
// left to a header picture.
std::vector<PageControl> DefaultHeaderControls(int32_t bandWidth, int32_t headerHeight,
                                               int32_t pictureReserve);
// Back, Next and Cancel at the right of the button bar.
std::vector<PageControl> DefaultButtonBar(int32_t width, int32_t barHeight);

// What the look adds to the package besides the configuration record.
struct WizardArt {
    Bytes pictureTable;                                // chunk 0x1436; empty: none
    Bytes largePictureTable;                           // chunk 0x1449; empty: none
    std::vector<std::pair<int32_t, int32_t>> screens;  // chunk 0x1444
    std::vector<Bytes> backgrounds;                    // chunks 0x1437, in table order
    std::string title;                                 // chunk 0x1438; empty: none
    Bytes titleStyle;                                  // chunk 0x143D; empty: none
};

// Fills `config` (client size, bar height and font given at 96 DPI) with the
// scaled sizes, the button bar and a page record for each type in
// `pageTypes`, and returns the pictures and title. Throws PackError, naming the
// manifest's place, for a picture that cannot be read or a control that does
// not fit its band.
WizardArt BuildWizardLook(const Manifest& manifest, const std::vector<uint8_t>& pageTypes,
                          ConfigRecordInput& config);

}  // namespace kpack
