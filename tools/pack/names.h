// The readable names of flags, kinds and message roles. The manifest reader turns
// names into numbers with these tables and the inspector turns numbers back into
// the same names, so what the inspector prints can be pasted into a manifest.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace kpack {

struct NamedValue {
    const char* name;
    uint32_t value;
};
using NameTable = std::vector<NamedValue>;

const NameTable& ConfigFlagNames();
// [setup] scope: whom the package installs for, as its configuration flag.
const NameTable& ScopeNames();
const NameTable& VariantFlagNames();
const NameTable& WizardFlagNames();
const NameTable& PageTypeNames();
const NameTable& PageFlagNames();     // as the manifest's page keys name them
const NameTable& ControlKindNames();  // the kinds of a page control record
const NameTable& FolderKindNames();
const NameTable& EntryFlagNames();  // the flags word without OS bits and run fields
const NameTable& MoreFlagNames();   // the bits of moreFlags outside the show modes
const NameTable& OsNames();
const NameTable& RunStageNames();
const NameTable& ShowModeNames();
const NameTable& MessageSectionNames();
const NameTable& RegistryRootNames();  // HKCR.. as the variant record's index 0..3
// Roles (readable names of message indexes) of one message section.
const NameTable& MessageRoleNames(uint32_t section);

std::optional<uint32_t> FindValue(const NameTable& table, const std::string& name);
// The name of `value`, or its number in decimal when it has none.
std::string NameOf(const NameTable& table, uint32_t value);
// The names of the bits of `flags` listed in `table`, and "0x.." for the rest.
std::string FlagNames(const NameTable& table, uint32_t flags);
// The valid names as "a", "b" or "c", for error messages.
std::string ListNames(const NameTable& table);
// The valid name closest to `name` when it is a likely typo of it, or "".
std::string NearestName(const std::vector<std::string>& candidates, const std::string& name);
std::vector<std::string> Names(const NameTable& table);
// The name of a section of an uninstaller's stream (or of the end record).
const char* SectionName(uint16_t tag);

}  // namespace kpack
