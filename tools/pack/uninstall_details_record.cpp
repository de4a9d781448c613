/*
 * Builds the uninstall details record as bytes. It starts with a 32-bit little-endian size in KiB,
 * followed by the version, publisher and icon as NUL-terminated texts. The help link, about link,
 * comments and a flags byte follow only when at least one of them is set.
 */
#include "tools/pack/uninstall_details_record.h"

#include "package/uninstall_details.h"

namespace kpack {

namespace {

void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

Bytes BuildUninstallDetails(const UninstallDetailsInput& input) {
    // Whole KiB, rounded up, as the list shows them; a size beyond the field
    // saturates rather than wraps.
    const uint64_t kb = (input.installedBytes + 1023) / 1024;
    // For example, 1025 bytes give (1025 + 1023) / 1024 = 2 KiB.
    const uint32_t field = kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
    Bytes out;
    // The least significant byte comes first.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(field >> shift));
    PutText(out, input.version);
    PutText(out, input.publisher);
    PutText(out, input.icon);
    const uint8_t flags = static_cast<uint8_t>((input.noModify ? kUninstallNoModify : 0) |
                                               (input.noRepair ? kUninstallNoRepair : 0));
    // When the optional fields are all empty and no flag is set, the record ends after the icon.
    if (input.helpLink.empty() && input.aboutLink.empty() && input.comments.empty() && !flags)
        return out;
    PutText(out, input.helpLink);
    PutText(out, input.aboutLink);
    PutText(out, input.comments);
    out.push_back(flags);
    return out;
}

}  // namespace kpack
