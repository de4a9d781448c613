/*
 * Paints the full-screen background window: the fill, the optional background picture, and the
 * title with its shadow. PaintBackground gathers the picture, title and style from the loaded
 * package. On displays of 8 bits or fewer it selects a palette. It draws everything into an
 * off-screen bitmap and copies the update area to the window, or draws straight onto the window
 * when that bitmap cannot be made. DrawBackgroundPicture places the picture by the configuration's
 * fit mode, and DrawBackgroundTitle draws the text twice, shadow first.
 */
#include "shell/background_painter.h"

#include <string.h>

#include "base/byte_order.h"
#include "package/setup_package.h"
#include "package/title_style.h"
#include "shell/background_fill.h"
#include "shell/picture_placement.h"
#include "wizard/display_scale.h"
#include "wizard/band_painting.h"

namespace {

// The style record's font field is copied byte for byte into a LOGFONTA, so the two sizes must
// match.
static_assert(sizeof(LOGFONTA) == title_style_layout::fontSize, "title font record");

const int kShadowInset = 14;  // the shadow's distance from the screen's edges
const int kTextInset = 10;    // the text's distance from the top-left corner

// The palette of a display of 256 colours or fewer: the picture's own for an
// 8-bit picture, the halftone one otherwise.
HPALETTE BackgroundPalette(HDC dc, const PictureView* picture) {
    // Above 8 bits per pixel no palette is made or selected.
    if (DisplayBitsPerPixel(dc) > 8) return nullptr;
    HPALETTE palette = nullptr;
    if (picture)
        palette = CreateDibPalette(dc, reinterpret_cast<const BITMAPINFOHEADER*>(picture->header));
    // The halftone palette is used when there is no picture or it yields no palette of its own.
    return palette ? palette : CreateHalftonePalette(dc);
}

void DrawEverything(HDC dc, const RECT& client, const RECT& update, const PictureView* picture,
                    const char* title, const uint8_t* style) {
    const SetupConfig& config = g_package.config;
    FillBackground(dc, config, client, update);
    if (picture) DrawBackgroundPicture(dc, *picture, client, ConfigFlags(config));
    DrawBackgroundTitle(dc, title, style);
}

// The off-screen copy: false when its device context or bitmap cannot be made.
bool PaintOffScreen(HDC windowDc, const RECT& client, const RECT& update,
                    const PictureView* picture, const char* title, const uint8_t* style) {
    HDC memory = CreateCompatibleDC(windowDc);
    if (!memory) return false;
    // The bitmap spans from the origin to the client's right and bottom, so update coordinates
    // mean the same in both device contexts.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    if (!bitmap) {
        DeleteDC(memory);
        return false;
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    DrawEverything(memory, client, update, picture, title, style);
    // Only the update rectangle is copied, so the window receives finished pixels rather than each
    // layer in turn.
    BitBlt(windowDc, update.left, update.top, update.right - update.left,
           update.bottom - update.top, memory, update.left, update.top, SRCCOPY);
    // The old bitmap is put back before this one is deleted, because a bitmap still selected into
    // a device context cannot be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return true;
}

}  // namespace

void PaintBackground(HWND window) {
    PictureView view;
    const PictureView* picture = ViewBackgroundPicture(g_package.backgroundPicture.data,
                                                       g_package.backgroundPicture.length, &view)
                                     ? &view
                                     : nullptr;
    // The loader keeps the title only when it ends inside its block.
    const char* title = reinterpret_cast<const char*>(g_package.titleText.data);
    // A style shorter than its record counts as absent, and then DrawBackgroundTitle draws
    // nothing.
    const uint8_t* style = g_package.titleStyle.length >= title_style_layout::size
                               ? g_package.titleStyle.data
                               : nullptr;

    RECT client;
    GetClientRect(window, &client);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    HPALETTE palette = BackgroundPalette(dc, picture), previous = nullptr;
    if (palette) {
        // The palette is selected and realized before any drawing so that the fill and picture map
        // to it. It is put back and deleted after painting.
        previous = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    if (!PaintOffScreen(dc, client, ps.rcPaint, picture, title, style))
        DrawEverything(dc, client, ps.rcPaint, picture, title, style);
    if (palette) {
        SelectPalette(dc, previous, TRUE);
        DeleteObject(palette);
    }
    EndPaint(window, &ps);
}

void DrawBackgroundPicture(HDC dc, const PictureView& picture, const RECT& client,
                           uint32_t configFlags) {
    const int32_t w = picture.width, h = picture.height;
    const int32_t right = client.right, bottom = client.bottom;
    switch (BackgroundPictureFit(configFlags)) {
    case kFitTile:
        // Tiles start at the origin and repeat at the picture's size until they pass the client's
        // right and bottom edges.
        for (int32_t y = 0; y < bottom; y += h)
            for (int32_t x = 0; x < right; x += w) DrawPicture(dc, picture, x, y, w, h);
        return;
    case kFitStretch: DrawPictureSmoothly(dc, picture, 0, 0, right, bottom); return;
    case kFitPlace: {
        int32_t x, y;
        // The origin comes from the placement bits in the flags; the picture is drawn at its own
        // size.
        PlacedPictureOrigin(configFlags, right, bottom, w, h, &x, &y);
        DrawPicture(dc, picture, x, y, w, h);
        return;
    }
    }
}

void DrawBackgroundTitle(HDC dc, const char* text, const uint8_t* style) {
    if (!text || !*text || !style) return;
    LOGFONTA font;
    memcpy(&font, style + title_style_layout::font, sizeof font);
    font.lfFaceName[LF_FACESIZE - 1] = '\0';  // a damaged name must not run past the record
    // Font height and width are scaled to the display like the insets.
    font.lfHeight = ScaleToDisplay(font.lfHeight);
    font.lfWidth = ScaleToDisplay(font.lfWidth);
    HFONT created = CreateFontIndirectA(&font);
    HGDIOBJ previousFont = created ? SelectObject(dc, created) : nullptr;
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    UINT format = DT_NOPREFIX | DT_NOCLIP;
    if (ReadU32(style + title_style_layout::alignment) != 0) format |= DT_RIGHT;
    const int shadowInset = ScaleToDisplay(kShadowInset);
    // The area is the whole screen less the shadow inset on each side, not the window's client
    // area.
    RECT area = {shadowInset, shadowInset, GetSystemMetrics(SM_CXSCREEN) - shadowInset,
                 GetSystemMetrics(SM_CYSCREEN) - shadowInset};
    const COLORREF previousColour =
        SetTextColor(dc, ReadU32(style + title_style_layout::shadowColour));
    // The shadow is drawn first at inset 14, then the text at inset 10 over it. Left-aligned, the
    // shadow shows 4 scaled units right of and below the text. Right-aligned, both share the right
    // edge, so the shadow is offset only downward.
    DrawTextA(dc, text, -1, &area, format);
    area.left = area.top = ScaleToDisplay(kTextInset);
    SetTextColor(dc, ReadU32(style + title_style_layout::textColour));
    DrawTextA(dc, text, -1, &area, format);
    // Restores the device context's colour, background mode and font, then deletes the created
    // font.
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
    if (created) {
        SelectObject(dc, previousFont);
        DeleteObject(created);
    }
}
