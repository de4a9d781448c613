// Control ids the frame's own children carry, so that tools and tests find
// the bands and the page by id rather than by their place among siblings.
#pragma once

enum FrameChildId : int {
    kHeaderBandWindowId = 0x7F01,
    kSidePanelWindowId = 0x7F02,
    kButtonBarWindowId = 0x7F03,
    kPageWindowId = 0x7F04,
};
