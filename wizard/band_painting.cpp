/*
 * Paints the wizard's header band, side panel and button bar. PaintPageBand reads a page record's
 * flags, picture index and colour, gets rectangles from band_geometry, and DrawBandDecor draws the
 * picture, then its frame, then the etched line. Pictures come from the package tables at the
 * display's scale, with a temporary palette selected around them on displays of 256 colours or
 * fewer and deleted afterwards.
 */
#include "wizard/band_painting.h"

#include "base/byte_order.h"
#include "package/record_layout.h"
#include "package/setup_config.h"
#include "package/setup_package.h"
#include "wizard/display_scale.h"

namespace {

const uint32_t kPaletteSize = 256;
const uint32_t kSystemEntries = 10;  // reserved by the system at each end of the palette

PixelRect PixelsOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Bars are opaque empty text: the cheapest solid fill that needs no brush.
void FillBar(HDC dc, const PixelRect& bar, COLORREF colour) {
    RECT r = {bar.left, bar.top, bar.right, bar.bottom};
    COLORREF previous = SetBkColor(dc, colour);
    // With ETO_OPAQUE and an empty string only the rectangle is filled with the background colour;
    // the old colour is put back for later drawing on the same dc.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
    SetBkColor(dc, previous);
}


// On displays of 256 colours or fewer an 8-bit picture brings its own palette and
// fewer bits make do with the halftone one; deeper pictures and displays need none.
HPALETTE BandPalette(HDC dc, const PictureView& picture) {
    if (picture.bitCount > 8 || DisplayBitsPerPixel(dc) > 8) return nullptr;
    HPALETTE palette =
        CreateDibPalette(dc, reinterpret_cast<const BITMAPINFOHEADER*>(picture.header));
    // CreateDibPalette returns null for pictures under 8 bits, so those get the halftone palette;
    // whichever is returned, DrawBandDecor deletes it.
    return palette ? palette : CreateHalftonePalette(dc);
}

// What sets the header band and the side panel apart: their page fields and
// flags, and where their line and picture go.
struct PageBand {
    // Offsets into the page record and flag bits; the two function pointers are the band_geometry
    // functions, whose signatures both bands share.
    uint32_t pictureField, colourField, lineFlag, framedFlag;
    PixelRect (*lineRect)(const PixelRect& client);
    PixelRect (*pictureRect)(uint32_t flags, int32_t width, int32_t height, int32_t w, int32_t h);
};
const PageBand kHeaderBand = {page_layout::headerPicture,
                              page_layout::headerColour,
                              kHeaderEtchedLine,
                              kHeaderPictureFramed,
                              HeaderLineRect,
                              HeaderPictureRect};
const PageBand kSideBand = {page_layout::sidePicture,
                            page_layout::sideColour,
                            kSideEtchedLine,
                            kSidePictureFramed,
                            SideLineRect,
                            SidePictureRect};

void PaintPageBand(HDC dc, const RECT& client, const uint8_t* page, const PageBand& band) {
    if (!page) return;
    const uint32_t flags = ReadU32(page + page_layout::flags);
    const PixelRect area = PixelsOf(client);
    const PixelRect line = band.lineRect(area);
    ShownPicture picture;
    PixelRect placed = {};
    const bool hasPicture = FindBandPicture(ReadI32(page + band.pictureField), &picture);
    // The geometry gets only the client's width and height, so the rectangle is relative to the
    // band's top-left corner.
    if (hasPicture)
        placed = band.pictureRect(flags, area.right - area.left, area.bottom - area.top,
                                  picture.width, picture.height);
    DrawBandDecor(dc, hasPicture ? &picture : nullptr, placed,
                  (flags & band.lineFlag) ? &line : nullptr, ReadU32(page + band.colourField),
                  (flags & band.framedFlag) != 0);
}

}  // namespace

int DisplayBitsPerPixel(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES); }

bool FindBandPicture(int32_t index, ShownPicture* picture) {
    if (!FindTablePicture(g_package.pictureTable.data, g_package.pictureTable.length, index,
                          &picture->view))
        return false;
    // The shown size is set from the base picture before any swap, so a larger copy that replaces
    // the view is drawn scaled to this size.
    picture->width = ScaleToDisplay(picture->view.width);
    picture->height = ScaleToDisplay(picture->view.height);
    // The larger copy is worth its drawing only where it brings more pixels.
    PictureView large;
    // The larger copy is looked up only when scaling enlarges the picture.
    if (picture->width > picture->view.width &&
        FindTablePicture(g_package.largePictureTable.data, g_package.largePictureTable.length,
                         index, &large))
        picture->view = large;
    return true;
}

void DrawPicture(HDC dc, const PictureView& picture, int x, int y, int w, int h) {
    // The source is the whole bitmap; the destination size alone decides the stretch.
    StretchDIBits(dc, x, y, w, h, 0, 0, picture.width, picture.height, picture.bits,
                  reinterpret_cast<const BITMAPINFO*>(picture.header), DIB_RGB_COLORS, SRCCOPY);
}

void DrawPictureSmoothly(HDC dc, const PictureView& picture, int x, int y, int w, int h) {
    // At equal sizes nothing is stretched, so mode and brush origin are not touched.
    if (w == picture.width && h == picture.height) {
        DrawPicture(dc, picture, x, y, w, h);
        return;
    }
    // Halftone scaling needs the brush origin at the corner.
    POINT origin;
    const int previousMode = SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, &origin);
    DrawPicture(dc, picture, x, y, w, h);
    SetStretchBltMode(dc, previousMode);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
}

void DrawBandDecor(HDC dc, const ShownPicture* picture, const PixelRect& pictureRect,
                   const PixelRect* line, COLORREF bandColour, bool framed) {
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (bandColour != static_cast<COLORREF>(kSystemColour)) {
        // Each channel is halved: the shift moves every byte's low bit into the top of the byte
        // below, and the mask clears those bits and the top byte. Example: 0xC18141 becomes
        // 0x60C0A0, masked to 0x604020.
        shadow = (bandColour >> 1) & 0x7F7F7F;
        light = RGB(255, 255, 255);
    }
    HPALETTE palette = nullptr, previous = nullptr;
    if (picture) {
        palette = BandPalette(dc, picture->view);
        if (palette) {
            // Selected as a background palette and realized before drawing, so the picture's
            // colours are mapped into the system palette.
            previous = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
        DrawPictureSmoothly(dc, picture->view, pictureRect.left, pictureRect.top,
                            picture->width, picture->height);
        // The frame bars lie on the picture's own edge pixels, so they are drawn after it.
        if (framed) {
            PixelRect dark[2], bright[2];
            SunkenFrameBars(pictureRect, dark, bright);
            for (int i = 0; i < 2; ++i) FillBar(dc, dark[i], shadow);
            // Light after dark: the full-length light bars cover the corners where the dark ones
            // stop one pixel short.
            for (int i = 0; i < 2; ++i) FillBar(dc, bright[i], light);
        }
    }
    if (line) {
        PixelRect dark, bright;
        EtchedLineBars(*line, &dark, &bright);
        FillBar(dc, dark, shadow);
        FillBar(dc, bright, light);
    }
    if (palette) {
        // The previous palette is selected back before the created one is deleted, so no deleted
        // palette stays selected in the dc.
        SelectPalette(dc, previous, TRUE);
        DeleteObject(palette);
    }
}

void PaintHeaderBand(HDC dc, const RECT& client, const uint8_t* page) {
    PaintPageBand(dc, client, page, kHeaderBand);
}

void PaintSidePanel(HDC dc, const RECT& client, const uint8_t* page) {
    PaintPageBand(dc, client, page, kSideBand);
}

void PaintButtonBar(HDC dc, const RECT& client) {
    const SetupConfig& config = g_package.config;
    // The button bar has no page and no picture; only its config flag and colour count, and
    // nothing is drawn without the flag.
    if (!(ConfigU32(config, config_layout::barFlags) & kBarEtchedLine)) return;
    const PixelRect line = BarLineRect(PixelsOf(client));
    DrawBandDecor(dc, nullptr, line, &line, ConfigU32(config, config_layout::barColour), false);
}

HPALETTE CreateDibPalette(HDC dc, const BITMAPINFOHEADER* picture) {
    if (!picture || picture->biBitCount != 8) return nullptr;
    // Laid out like LOGPALETTE with all 256 entries; 0x300 is the version LOGPALETTE takes.
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[kPaletteSize];
    } palette = {0x300, kPaletteSize, {}};
    // Entries beyond a shorter colour table stay black: the table is all the
    // picture holds, and what follows it is pixel data.
    uint32_t used = picture->biClrUsed ? picture->biClrUsed : kPaletteSize;
    // A biClrUsed of 0 stands for the full 256 colours of an 8-bit picture; larger counts are cut
    // to 256.
    if (used > kPaletteSize) used = kPaletteSize;
    // The colour table starts biSize bytes after the header; each entry is blue, green, red,
    // reserved, hence 4 * i.
    const uint8_t* table = reinterpret_cast<const uint8_t*>(picture) + picture->biSize;
    for (uint32_t i = 0; i < kPaletteSize; ++i) {
        PALETTEENTRY& e = palette.entries[i];
        if (i < used) {
            e.peBlue = table[4 * i];
            e.peGreen = table[4 * i + 1];
            e.peRed = table[4 * i + 2];
        }
        // The system's static colours must keep their own entries.
        if (i < kSystemEntries || i >= kPaletteSize - kSystemEntries) e.peFlags = PC_NOCOLLAPSE;
    }
    // Only on an 8-bit palette device are the ten entries at each end replaced by the system's
    // current colours.
    if (DisplayBitsPerPixel(dc) == 8 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        GetSystemPaletteEntries(dc, 0, kSystemEntries, palette.entries);
        GetSystemPaletteEntries(dc, kPaletteSize - kSystemEntries, kSystemEntries,
                                palette.entries + kPaletteSize - kSystemEntries);
    }
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}
