// The resources of a Windows program, read and written without any Windows
// call: kestrel-pack gives the setup runtime and the uninstaller it packs the
// vendor's version texts and icon in place of Kestrel's own, on any system.
//
// Only the resource section changes. The sections after it (the base
// relocations in our programs) move up or down by whole section alignments,
// their contents untouched; the headers follow (section table, image size,
// the resource and relocation directories, the checksum when there is one).
// A program without resources gets a new section at its end.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/container_writer.h"

namespace kpack {

// Resource types this file knows by number.
constexpr uint32_t kResourceTypeIcon = 3;
constexpr uint32_t kResourceTypeIconGroup = 14;
constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kResourceTypeManifest = 24;
// The manifest Windows reads when it starts a program.
constexpr uint32_t kProgramManifestId = 1;

// A type or name of a resource: a number, or (when `text` is not empty) a name.
struct ResourceKey {
    uint32_t id = 0;
    std::u16string text;
    bool operator==(const ResourceKey& other) const { return id == other.id && text == other.text; }
};

struct Resource {
    ResourceKey type;
    ResourceKey name;
    uint32_t language = 0;
    uint32_t codePage = 0;
    Bytes data;
    // Where `data` lies in the file ReadResources read it from; 0 for a
    // resource made anew. WithResources lays resources out afresh and does
    // not read it.
    uint64_t fileOffset = 0;
};

// Every resource of `image`, in the order of its directory. Throws
// std::invalid_argument when the image or its resource directory is damaged
// (a loop, an entry outside the section); an image without any gives none.
std::vector<Resource> ReadResources(const Bytes& image);

// `image` with its resources replaced by `resources`, laid out afresh.
// Throws std::invalid_argument for an image that cannot be rewritten safely:
// damaged headers, a signature (it would no longer match), a section after
// the resources that anything but the relocation directory points into.
Bytes WithResources(const Bytes& image, const std::vector<Resource>& resources);

// `image` with the data of `resource` (as ReadResources read it from
// `image`) replaced by `data` of the same length, in place: nothing else
// moves, and only the checksum (when the program has one) changes besides.
// Throws std::invalid_argument for a signed image (its signature would no
// longer match), another length, or a resource that is not in the file.
Bytes WithResourceDataInPlace(const Bytes& image, const Resource& resource, const Bytes& data);

// An icon file (.ico): each image's 12 bytes of size, colours, planes, bit
// count and byte count as both the file and an icon group name them, and its
// data. Throws std::invalid_argument naming what is wrong.
struct IconImage {
    uint8_t header[12];
    Bytes data;
};
std::vector<IconImage> ReadIconFile(const Bytes& file);

// What the vendor's programs say about themselves; UTF-8. Empty texts are
// left out of the version resource.
struct ProgramIdentity {
    std::string productName;
    std::string version;  // its leading numbers also become the fixed versions
    std::string publisher;
    std::string copyright;
    std::string description;
};

// Replaces the version resource's product name, company, copyright,
// description and versions (other values, such as the runtime's mark, stay),
// making one when there is none; and, when `icon` has images, the images of
// the first icon group (which keeps its name, so that the program still finds
// it), making a group when there is none.
void SetProgramIdentity(std::vector<Resource>& resources, const ProgramIdentity& identity,
                        const std::vector<IconImage>& icon);

}  // namespace kpack
