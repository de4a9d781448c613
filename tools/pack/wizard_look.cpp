/*
 * Turns the manifest's look into the wizard layout, written into a ConfigRecordInput, plus the
 * picture data returned as WizardArt. LookBuilder builds each requested page from built-in
 * defaults, then the all-pages spec, then the page's own spec. It edits the default controls with
 * the control tables and checks every control against its band in 96-DPI pixels. Only then does it
 * scale sizes to the look's DPI. The button bar follows the same path. The client size is scaled
 * after pages and bar are done, because both read it unscaled. Pictures gathered from all pages
 * become WizardArt's tables, and backgrounds and the title are added last.
 */
#include "tools/pack/wizard_look.h"

#include <algorithm>
#include <map>

#include "base/byte_order.h"
#include "base/pixel_scale.h"
#include "package/record_layout.h"
#include "tools/pack/names.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/picture_file.h"
#include "tools/pack/picture_tables.h"
#include "tools/pack/side_art.h"

namespace kpack {

namespace {

// Win32 style bits of the default controls.
enum : uint32_t {
    kWsChild = 0x40000000,
    kWsVisible = 0x10000000,
    kWsTabStop = 0x00010000,
    kWsGroup = 0x00020000,
    kWsVScroll = 0x00200000,
    kEsMultiLine = 0x4,
    kEsAutoVScroll = 0x40,
    kEsAutoHScroll = 0x80,
    kEsReadOnly = 0x800,
    kBsDefPushButton = 0x1,
    kBsAutoCheckBox = 0x3,
    kBsGroupBox = 0x7,
    kBsAutoRadioButton = 0x9,
    kWsExClientEdge = 0x200,
    kPbsSmooth = 0x1,
};

// Every default control is a visible child window, except the end page's button and check box,
// which leave out the visible bit.
constexpr uint32_t kVisibleChild = kWsChild | kWsVisible;
// The left margin of the default page texts, and the gap kept at their right, in 96-DPI pixels.
constexpr int32_t kMargin = 20;
constexpr int32_t kWhite = 0x00FFFFFF;
// What a transparent picture is laid over on a band of the system's colour:
// the button face of current systems.
constexpr uint32_t kSystemFaceMatte = 0x00F0F0F0;

// Fields not set here keep PageControl's defaults.
PageControl Control(uint16_t kind, uint16_t id, uint32_t style, int32_t l, int32_t t, int32_t r,
                    int32_t b) {
    PageControl c;
    c.kind = kind;
    c.id = id;
    c.style = style;
    c.left = l;
    c.top = t;
    c.right = r;
    c.bottom = b;
    return c;
}

// Display texts are rich text so that the markup of the texts is shown.
PageControl Text(uint16_t id, int32_t l, int32_t t, int32_t r, int32_t b) {
    // There is no tab stop, so keyboard focus passes over these texts.
    return Control(kControlRichText, id, kVisibleChild | kEsMultiLine | kEsReadOnly, l, t, r, b);
}

// A scrolling, focusable box for long texts (information, licence).
PageControl TextBox(uint16_t id, int32_t l, int32_t t, int32_t r, int32_t b) {
    // Unlike Text, this box takes focus and scrolls, has a sunken client edge, and is marked with
    // kControlIsBox.
    PageControl c = Control(
        kControlRichText, id,
        kVisibleChild | kWsTabStop | kWsVScroll | kEsMultiLine | kEsAutoVScroll | kEsReadOnly, l, t,
        r, b);
    c.exStyle = kWsExClientEdge;
    c.flags = kControlIsBox;
    return c;
}

// The style of a control the manifest adds without giving one: what each kind
// usually needs to show and work.
PageControl NewControl(uint16_t kind, bool box) {
    PageControl c;
    c.kind = kind;
    c.style = kVisibleChild;
    switch (kind) {
    case kControlEdit:
        c.style |= kWsTabStop | kEsAutoHScroll;
        c.exStyle = kWsExClientEdge;
        break;
    case kControlPushButton: c.style |= kWsTabStop; break;
    case kControlCheckBox: c.style |= kWsTabStop | kBsAutoCheckBox; break;
    case kControlRadioButton: c.style |= kBsAutoRadioButton; break;
    case kControlGroupBox: c.style |= kBsGroupBox; break;
    case kControlProgressBar: c.style |= kPbsSmooth; break;
    case kControlRichText: c = box ? TextBox(0, 0, 0, 0, 0) : Text(0, 0, 0, 0, 0); break;
    default: break;
    }
    return c;
}

std::string PageName(uint8_t type) { return NameOf(PageTypeNames(), type); }

// Applies [[...control]] tables to `list`, in their order.
void ApplyControls(std::vector<PageControl>& list, const std::vector<ControlSpec>& specs,
                   const std::string& listName) {
    // Each spec acts on the first control with its id. Removing an id that is missing is an error.
    // A spec for a missing id adds a control, so it needs a kind and a rect. Fields the spec gives
    // then override the control, so an explicit style wins over the kind's usual one.
    for (const ControlSpec& s : specs) {
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const PageControl& c) { return c.id == s.id; });
        if (s.remove) {
            if (found == list.end())
                throw PackError(Where(s.where) + listName + " has no control " +
                                std::to_string(s.id) + " to remove");
            list.erase(found);
            continue;
        }
        if (found == list.end()) {
            if (!s.kind || !s.rect)
                throw PackError(Where(s.where) + listName + " has no control " +
                                std::to_string(s.id) + "; a new control needs 'kind' and 'rect'");
            list.push_back(NewControl(*s.kind, s.box.value_or(false)));
            list.back().id = s.id;
            // push_back may move the elements, so the iterator is taken again from the new end.
            found = list.end() - 1;
        } else if (s.kind && *s.kind != found->kind) {
            // Another kind means another control: start from its usual style.
            const PageControl old = *found;
            *found = NewControl(*s.kind, s.box.value_or(false));
            // Only the id and rectangle survive a change of kind. Style, extended style and the
            // box flag come from the new kind unless the spec sets them below.
            found->id = old.id;
            found->left = old.left, found->top = old.top;
            found->right = old.right, found->bottom = old.bottom;
        }
        PageControl& c = *found;
        if (s.style) c.style = *s.style;
        if (s.exStyle) c.exStyle = *s.exStyle;
        // The box flag changes only when the spec names it, and it is then set or cleared; all
        // other flags are kept.
        if (s.box) c.flags = *s.box ? c.flags | kControlIsBox : c.flags & ~kControlIsBox;
        if (s.rect) {
            c.left = (*s.rect)[0];
            c.top = (*s.rect)[1];
            c.right = (*s.rect)[2];
            c.bottom = (*s.rect)[3];
        }
    }
}

// Every control must lie inside its band: the runtime places controls where
// the record says, and one outside is cut off or never seen.
void CheckInside(const std::vector<PageControl>& list, int32_t width, int32_t height,
                 const std::string& where, const std::string& listName) {
    // Edges are in band coordinates from 0 to width and 0 to height, and a zero-size control such
    // as left == right passes. The check runs on unscaled values, so the message reports the
    // manifest's 96-DPI pixels.
    for (const PageControl& c : list) {
        if (c.left >= 0 && c.top >= 0 && c.right <= width && c.bottom <= height &&
            c.left <= c.right && c.top <= c.bottom)
            continue;
        throw PackError(where + listName + ": control " + std::to_string(c.id) + " at [" +
                        std::to_string(c.left) + ", " + std::to_string(c.top) + ", " +
                        std::to_string(c.right) + ", " + std::to_string(c.bottom) +
                        "] does not fit its area of " + std::to_string(width) + " x " +
                        std::to_string(height) +
                        " pixels (at 96 DPI); change 'rect' or the window's size");
    }
}

void ScaleControls(std::vector<PageControl>& list, int32_t dpi) {
    for (PageControl& c : list) {
        // Each edge is scaled separately with the look's DPI.
        c.left = ScaleToDpi(c.left, dpi);
        c.top = ScaleToDpi(c.top, dpi);
        c.right = ScaleToDpi(c.right, dpi);
        c.bottom = ScaleToDpi(c.bottom, dpi);
    }
}

// The first choice given: the page's own, else the one for every page.
const PictureRef& Chosen(const PictureRef& page, const PictureRef& all) {
    // A page's reference whose source is kLook gives way to the all-pages one.
    return page.source != PictureSource::kLook ? page : all;
}

template <typename T>
void Take(T& field, const std::optional<T>& value) {
    // Only a given value replaces the field, so entries the spec leaves unset keep the defaults or
    // what an earlier spec set.
    if (value) field = *value;
}

void ApplyPageSpec(WizardPage& page, const PageSpec& s) {
    Take(page.pageColour, s.pageColour);
    Take(page.textColour, s.textColour);
    Take(page.boxColour, s.boxColour);
    Take(page.sideColour, s.sideColour);
    Take(page.headerColour, s.headerColour);
    Take(page.headerTextColour, s.headerTextColour);
    Take(page.sideWidth, s.sideWidth);
    Take(page.headerHeight, s.headerHeight);
    // A flag switched both on and off ends up off, because the off mask is applied last.
    page.flags = (page.flags | s.flagsOn) & ~s.flagsOff;
}

class LookBuilder {
  public:
    LookBuilder(const Manifest& manifest, ConfigRecordInput& config)
        : m_(manifest), look_(manifest.look), config_(config), dpi_(manifest.look.dpi) {}

    WizardArt Build(const std::vector<uint8_t>& pageTypes) {
        // Each listed type gets one page. Types beyond config_.pages and entries already filled
        // are skipped, so repeats in pageTypes do no harm.
        for (uint8_t type : pageTypes)
            if (type < config_.pages.size() && !config_.pages[type])
                config_.pages[type] = Page(type);
        // Pages and the button bar must be laid out while the client size is still in 96-DPI
        // pixels, because their checks compare against it.
        ButtonBar();
        // The client size is scaled only now. Below, a point size becomes a negative pixel height
        // rounded to the nearest pixel: 9 points at 96 DPI gives -(864 + 36) / 72 = -12, and at
        // 120 DPI gives -(1080 + 36) / 72 = -15.
        config_.clientWidth = ScaleToDpi(config_.clientWidth, dpi_);
        config_.clientHeight = ScaleToDpi(config_.clientHeight, dpi_);
        config_.barHeight = ScaleToDpi(config_.barHeight, dpi_);
        // The installer scales from the layout's DPI to the display's, so it
        // must know which one the sizes were laid out for.
        if (dpi_ == 120) config_.configFlags |= kDesignedFor120Dpi;
        // Points are exact at any dpi; a pixel height is scaled like every size.
        config_.font.height = look_.fontPoints > 0 ? -((look_.fontPoints * dpi_ + 36) / 72)
                                                   : ScaleToDpi(config_.font.height, dpi_);
        WizardArt art;
        // The tables are read only after every page has added its pictures. Backgrounds and Title
        // add nothing to them.
        art.pictureTable = pictures_.PictureTable();
        art.largePictureTable = pictures_.LargeCopyTable();
        Backgrounds(art);
        Title(art);
        return art;
    }

  private:
    // Line and column 0 point at the manifest as a whole, for pages and the bar that have no table
    // of their own.
    std::string ManifestPlace() const { return Where(SourcePos{m_.manifestPath, 0, 0}); }

    // Starts from built-in defaults, where only the welcome and end pages get a side band and a
    // white page. It then applies the all-pages spec and the page's own spec. The off flags of
    // both are collected so the header picture's automatic flags respect them.
    WizardPage Page(uint8_t type) {
        const std::optional<PageSpec>& own = look_.pages[type];
        const std::string where = own ? Where(own->where) : ManifestPlace();
        const std::string name = "the " + PageName(type) + " page";
        const bool exterior = type == kPageWelcome || type == kPageEnd;
        WizardPage page;
        page.flags = kHeaderEtchedLine;
        page.headerHeight = kDefaultHeaderHeight;
        page.headerColour = kWhite;
        page.sideWidth = exterior ? kDefaultSideWidth : 0;
        page.pageColour = exterior ? kWhite : kSystemColour;
        ApplyPageSpec(page, look_.allPages);
        if (own) ApplyPageSpec(page, *own);
        const uint32_t flagsOff = look_.allPages.flagsOff | (own ? own->flagsOff : 0);

        const int32_t w = config_.clientWidth, h = config_.clientHeight, bar = config_.barHeight;
        // Both sizes are still in 96-DPI pixels. Example: a window 360 high with a 46-pixel bar
        // and a 58-pixel header leaves a page area 360 - 46 - 58 = 256 high.
        if (page.sideWidth < 0 || page.sideWidth >= w)
            throw PackError(where + name + ": the side width " + std::to_string(page.sideWidth) +
                            " leaves no room for the page in a window " + std::to_string(w) +
                            " pixels wide");
        if (page.headerHeight < 0 || page.headerHeight >= h - bar)
            throw PackError(where + name + ": the header height " +
                            std::to_string(page.headerHeight) +
                            " leaves no room for the page in a window " + std::to_string(h) +
                            " pixels high with a button bar of " + std::to_string(bar));
        const int32_t areaWidth = w - page.sideWidth, areaHeight = h - bar - page.headerHeight;

        const PictureRef none;
        const PictureRef& side = Chosen(own ? own->sidePicture : none, look_.allPages.sidePicture);
        const PictureRef& header =
            Chosen(own ? own->headerPicture : none, look_.allPages.headerPicture);
        if (page.sideWidth > 0) {
            // The drawn picture is made at display size, from the side width and from the height
            // above the bar, each scaled separately. A file picture's transparent parts take the
            // side colour.
            if (side.source == PictureSource::kLook)
                page.sidePicture = DrawnSidePicture(ScaleToDpi(page.sideWidth, dpi_),
                                                    ScaleToDpi(h, dpi_) - ScaleToDpi(bar, dpi_));
            else if (side.source == PictureSource::kFile)
                page.sidePicture = FilePicture(side, page.sideColour);
        }
        int32_t reserve = 0;
        // The header texts must stop before a header picture at the right. Example at 120 DPI with
        // a 60 x 60 picture and a 58-pixel header: width96 and height96 round up to 48, the margin
        // is 5, and the reserve is 48 + 5 + 8 - 15 = 46. The 15 is the right gap the header texts
        // already keep.
        if (page.headerHeight > 0 && header.source == PictureSource::kFile) {
            int32_t pictureWidth = 0, pictureHeight = 0;
            page.headerPicture =
                FilePicture(header, page.headerColour, &pictureWidth, &pictureHeight);
            page.flags |= (kHeaderPictureRight | kHeaderPictureCentredY) & ~flagsOff;
            // The picture's size in the manifest's 96-DPI pixels, and its margin.
            const int32_t width96 = (pictureWidth * 96 + dpi_ - 1) / dpi_;
            const int32_t height96 = (pictureHeight * 96 + dpi_ - 1) / dpi_;
            const int32_t margin = std::max(0, (page.headerHeight - height96) / 2);
            reserve = std::max(0, width96 + margin + 8 - 15);
        }

        // Without defaults a list starts empty, so the control tables must add each control with a
        // kind and a rect. Header controls exist only when there is a header.
        if (!own || own->defaultControls)
            page.pageControls = DefaultPageControls(type, areaWidth, areaHeight,
                                                    static_cast<int>(m_.variants.size()));
        if (page.headerHeight > 0 && (!own || own->defaultHeaderControls))
            page.headerControls = DefaultHeaderControls(areaWidth, page.headerHeight, reserve);
        // The all-pages tables apply first, so a page's own tables can change or remove what they
        // added.
        ApplyControls(page.pageControls, look_.allPages.controls, name);
        ApplyControls(page.headerControls, look_.allPages.headerControls, name + "'s header");
        if (own) {
            ApplyControls(page.pageControls, own->controls, name);
            ApplyControls(page.headerControls, own->headerControls, name + "'s header");
        }
        // Checks use the unscaled area sizes, taken before any scaling; the controls and the band
        // sizes are scaled only afterwards.
        CheckInside(page.pageControls, areaWidth, areaHeight, where, name);
        CheckInside(page.headerControls, areaWidth, page.headerHeight, where, name + "'s header");
        ScaleControls(page.pageControls, dpi_);
        ScaleControls(page.headerControls, dpi_);
        page.sideWidth = ScaleToDpi(page.sideWidth, dpi_);
        page.headerHeight = ScaleToDpi(page.headerHeight, dpi_);
        return page;
    }

    // The author's picture and its larger copy when given, both laid over the
    // band's colour where transparent.
    int32_t FilePicture(const PictureRef& ref, int32_t bandColour, int32_t* width = nullptr,
                        int32_t* height = nullptr) {
        // The system colour value gives no colour of its own to lay a picture over, so it is
        // replaced by the button face shade.
        const uint32_t matte =
            bandColour == kSystemColour ? kSystemFaceMatte : static_cast<uint32_t>(bandColour);
        const Picture picture = LoadPicture(ref.file.path, Where(ref.file.where), matte);
        if (width) *width = picture.width;
        if (height) *height = picture.height;
        // Without a larger copy the picture is added alone; either way the result is what
        // pictures_.Add returns for it.
        if (ref.largeFile.empty()) return pictures_.Add(picture);
        // The larger copy is laid over the same matte as its picture.
        const Picture large = LoadPicture(ref.largeFile.path, Where(ref.largeFile.where), matte);
        // The installer puts the copy exactly where the picture would be, so
        // any other size would shift or cut it on a display of more DPI.
        if (large.width != 2 * picture.width || large.height != 2 * picture.height)
            throw PackError(Where(ref.largeFile.where) + "the larger copy '" + ref.largeFile.path +
                            "' is " + Size(large.width, large.height) + ", but its picture '" +
                            ref.file.path + "' is " + Size(picture.width, picture.height) +
                            ": give a copy of exactly twice its width and height (" +
                            Size(2 * picture.width, 2 * picture.height) +
                            "), or the picture alone");
        return pictures_.Add(picture, &large);
    }

    // The default look's side picture. It carries no larger copy: its soft
    // gradient and rings lose nothing a smooth scaling would show, and a copy
    // would add some 40 KB to every package with the default look.
    int32_t DrawnSidePicture(int32_t width, int32_t height) {
        return pictures_.Add(DefaultSidePicture(width, height));
    }

    static std::string Size(int32_t width, int32_t height) {
        return std::to_string(width) + " x " + std::to_string(height) + " pixels";
    }

    // Default buttons are used only when the look keeps them. Edits, the fit check and scaling
    // then follow the same order as a page's controls, against the unscaled client width and bar
    // height.
    void ButtonBar() {
        const int32_t w = config_.clientWidth, bar = config_.barHeight;
        if (look_.defaultBarControls) config_.barControls = DefaultButtonBar(w, bar);
        ApplyControls(config_.barControls, look_.barControls, "the button bar");
        CheckInside(config_.barControls, w, bar, ManifestPlace(), "the button bar");
        ScaleControls(config_.barControls, dpi_);
    }

    // Each picture goes with its own size in the screen-size table, which the
    // installer needs even for one picture.
    void Backgrounds(WizardArt& art) {
        for (const FileRef& file : look_.backgrounds) {
            // Transparent parts are laid over the low 24 bits of gradientStart.
            const Picture picture =
                LoadPicture(file.path, Where(file.where), config_.gradientStart & 0xFFFFFF);
            // Only one picture per screen size is kept. art.screens and art.backgrounds grow
            // together, so entry i of one matches entry i of the other.
            for (const auto& [width, height] : art.screens)
                if (width == picture.width && height == picture.height)
                    throw PackError(Where(file.where) + "background picture '" + file.path +
                                    "' has the same size as an earlier one (" +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    "); give one picture per screen size");
            art.screens.emplace_back(picture.width, picture.height);
            art.backgrounds.push_back(BitmapFile(picture));
        }
    }

    void Title(WizardArt& art) {
        // A title given in the manifest wins, even an empty one. Without one, full-screen mode
        // uses the product name. An empty title leaves titleStyle unset.
        art.title = look_.title.value_or((config_.configFlags & kFullScreen) ? m_.productName : "");
        if (art.title.empty()) return;
        const TitleStyle& s = look_.titleStyle;
        LogFont font = s.font;
        font.height = ScaleToDpi(font.height, dpi_);
        art.titleStyle = BuildTitleStyleRecord(s.colour, s.shadowColour, s.alignRight, font);
    }

    const Manifest& m_;
    const WizardLookSpec& look_;
    ConfigRecordInput& config_;
    const int32_t dpi_;
    // Gathers pictures from every page, so Build can produce both tables once.
    PictureTables pictures_;
};

}  // namespace

// Converts a 96-DPI pixel value to `dpi` through ScalePixels, from kStandardDpi.
int32_t ScaleToDpi(int32_t value, int32_t dpi) { return ScalePixels(value, dpi, kStandardDpi); }

// Three 23-pixel buttons line up against the right edge: Back is 80 wide and ends at w - 178, Next
// starts 2 pixels after it and is the default, and Cancel is 76 wide and ends 10 from the edge. A
// 46-pixel bar gives top = 11 + 2 = 13, so the buttons run from 13 to 36.
std::vector<PageControl> DefaultButtonBar(int32_t w, int32_t barHeight) {
    const int32_t top = (barHeight - 23) / 2 + 2;
    std::vector<PageControl> bar;
    bar.push_back(Control(kControlPushButton, kIdBack, kVisibleChild | kWsTabStop, w - 258, top,
                          w - 178, top + 23));
    bar.push_back(Control(kControlPushButton, kIdNext,
                          kVisibleChild | kWsTabStop | kBsDefPushButton, w - 176, top, w - 96,
                          top + 23));
    bar.push_back(Control(kControlPushButton, kIdCancel, kVisibleChild | kWsTabStop, w - 86, top,
                          w - 10, top + 23));
    return bar;
}

std::vector<PageControl> DefaultHeaderControls(int32_t w, int32_t headerHeight,
                                               int32_t pictureReserve) {
    // Title and subtitle, 20 and 24 high with a 2-pixel gap, are centred as a 42-pixel block, and
    // the subtitle is indented 10 further. A 58-pixel header gives top 8: the title runs from 8 to
    // 28 and the subtitle from 30 to 54. Both stop 15 pixels plus the picture reserve from the
    // right.
    const int32_t top = (headerHeight - 42) / 2, right = w - 15 - pictureReserve;
    return {Text(kIdPageTitle, 15, top, right, top + 20),
            Text(kIdPageSubtitle, 25, top + 22, right, top + 46)};
}

// w and ph are the page area's width and height in 96-DPI pixels. Controls near the bottom are
// placed from ph, so they follow the area's height. Types without a case get no controls.
std::vector<PageControl> DefaultPageControls(uint8_t type, int32_t w, int32_t ph,
                                             int variantCount) {
    const int32_t r = w - kMargin;  // right edge of full-width texts
    std::vector<PageControl> c;
    switch (type) {
    case kPageWelcome:
        // The greeting is in a larger type and takes two lines for a long name.
        c.push_back(Text(1000, kMargin, 12, r, 58));
        c.push_back(Text(1001, kMargin, 62, r, 98));
        c.push_back(Text(1002, kMargin, 104, r, ph - 40));
        c.push_back(Text(1003, kMargin, ph - 34, r, ph - 8));
        break;
    case kPageInformation:
        c.push_back(TextBox(1000, kMargin, 10, r, ph - 32));
        c.push_back(Text(1001, kMargin, ph - 26, r, ph - 6));
        break;
    case kPageLicence:
        c.push_back(Text(1000, kMargin, 6, r, 24));
        c.push_back(TextBox(1001, kMargin, 26, r, ph - 52));
        c.push_back(Control(kControlRadioButton, 1002,
                            kVisibleChild | kWsTabStop | kWsGroup | kBsAutoRadioButton, kMargin,
                            ph - 48, r, ph - 30));
        c.push_back(Control(kControlRadioButton, 1003, kVisibleChild | kBsAutoRadioButton, kMargin,
                            ph - 28, r, ph - 10));
        break;
    case kPageFolder: {
        PageControl edit = Control(kControlEdit, 1004, kVisibleChild | kWsTabStop | kEsAutoHScroll,
                                   kMargin, 46, r - 40, 68);
        edit.exStyle = kWsExClientEdge;
        c.push_back(Text(1000, kMargin, 10, r, 40));
        c.push_back(edit);
        c.push_back(
            Control(kControlPushButton, 1005, kVisibleChild | kWsTabStop, r - 34, 46, r, 68));
        c.push_back(Control(kControlStatic, 1017, kVisibleChild, kMargin, 80, kMargin + 170, 96));
        c.push_back(Control(kControlStatic, 1016, kVisibleChild, kMargin + 175, 80, r, 96));
        c.push_back(Control(kControlStatic, 1018, kVisibleChild, kMargin, 100, kMargin + 170, 116));
        c.push_back(Control(kControlStatic, 1019, kVisibleChild, kMargin + 175, 100, r, 116));
        c.push_back(Text(1001, kMargin, 124, r, 146));
        c.push_back(Text(1002, kMargin, 148, r, ph - 34));
        c.push_back(Text(1003, kMargin, ph - 30, r, ph - 8));
        break;
    }
    case kPageConfirmation:
        c.push_back(Text(1000, kMargin, 12, r, 40));
        c.push_back(Text(1001, kMargin, 44, r, 90));
        c.push_back(Text(1002, kMargin, 94, r, ph - 40));
        c.push_back(Text(1003, kMargin, ph - 34, r, ph - 8));
        break;
    case kPageProgress:
        c.push_back(Control(kControlStatic, 1000, kVisibleChild, kMargin, 16, kMargin + 50, 32));
        c.push_back(Control(kControlStatic, 1008, kVisibleChild, kMargin + 54, 16, r, 32));
        c.push_back(Control(kControlProgressBar, 1009, kVisibleChild | kPbsSmooth, kMargin, 40,
                            r - 50, 58));
        c.push_back(Control(kControlStatic, 1010, kVisibleChild, r - 44, 40, r, 58));
        c.push_back(Text(1001, kMargin, 70, r, ph - 8));
        break;
    case kPageEnd:
        c.push_back(Text(1000, kMargin, 10, r, 56));
        c.push_back(Text(1001, kMargin, 60, r, 86));
        c.push_back(Text(1002, kMargin, 90, r, 116));
        // These two controls lack the visible bit, so they start hidden.
        c.push_back(Control(kControlPushButton, 1014, kWsChild | kWsTabStop, kMargin, 122,
                            kMargin + 140, 146));
        c.push_back(Control(kControlCheckBox, 1015, kWsChild | kWsTabStop | kBsAutoCheckBox,
                            kMargin, 152, r, 170));
        c.push_back(Text(1003, kMargin, ph - 30, r, ph - 8));
        break;
    case kPageVersionChoice: {
        c.push_back(Text(1000, kMargin, 8, r, 26));
        // Up to 16 variants in two columns of eight.
        const int32_t columnWidth = (r - kMargin) / 2;
        for (int i = 0; i < variantCount && i < 16; ++i) {
            const int32_t left = kMargin + (i / 8) * columnWidth;
            const int32_t top = 30 + (i % 8) * 19;
            uint32_t style =
                kVisibleChild | kBsAutoRadioButton | (i == 0 ? kWsGroup | kWsTabStop : 0);
            c.push_back(Control(kControlRadioButton, static_cast<uint16_t>(1021 + i), style, left,
                                top, left + columnWidth - 6, top + 18));
        }
        c.push_back(Text(1001, kMargin, ph - 30, r, ph - 8));
        break;
    }
    default: break;
    }
    return c;
}

WizardPage StandardPage(uint8_t type, int32_t w, int32_t h, int32_t barHeight, int variantCount) {
    // These are the defaults a page without a side band starts from, with no look applied, no
    // checks and no scaling.
    WizardPage page;
    page.flags = kHeaderEtchedLine;
    page.headerHeight = kDefaultHeaderHeight;
    page.headerColour = kWhite;
    page.headerControls = DefaultHeaderControls(w, kDefaultHeaderHeight, 0);
    page.pageControls =
        DefaultPageControls(type, w, h - barHeight - kDefaultHeaderHeight, variantCount);
    return page;
}

std::vector<PageControl> StandardButtonBar(int32_t w, int32_t barHeight) {
    return DefaultButtonBar(w, barHeight);
}

WizardArt BuildWizardLook(const Manifest& manifest, const std::vector<uint8_t>& pageTypes,
                          ConfigRecordInput& config) {
    // The builder writes the pages, button bar, sizes and font into config, and returns the
    // pictures, backgrounds and title.
    return LookBuilder(manifest, config).Build(pageTypes);
}

}  // namespace kpack
