/*
 * Reads and rewrites the execution level in a program's manifest resources. ProgramManifests picks
 * the resources of type 24, id 1. FindLevel locates the level attribute in the manifest text,
 * together with its exact byte span. WithInvokerLevel overwrites that span with level="asInvoker",
 * padded with blanks to the same length, and writes each manifest back in place.
 */
#include "tools/pack/execution_level.h"

#include <stdexcept>
#include <vector>

#include "tools/pack/pe_resources.h"

namespace kpack {

namespace {

constexpr char kLevelElement[] = "requestedExecutionLevel";
constexpr char kLevelAttribute[] = "level";

// The level attribute in a manifest's text: [start, end) spans
// level="value" with its quotes.
struct LevelAttribute {
    size_t start = 0;
    size_t end = 0;
    std::string value;
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The level of the first requestedExecutionLevel element (with or without a
// namespace prefix), read attribute by attribute so that neither another
// attribute's value nor a longer name is taken for it.
std::optional<LevelAttribute> FindLevel(const std::string& xml) {
    const size_t nameLength = sizeof kLevelElement - 1;
    for (size_t at = xml.find(kLevelElement); at != std::string::npos;
         at = xml.find(kLevelElement, at + 1)) {
        // Only a name right after '<' or a prefix's ':' counts, so asmv3:requestedExecutionLevel
        // is found but a name that merely ends in this one is not.
        if (at == 0 || (xml[at - 1] != '<' && xml[at - 1] != ':')) continue;
        size_t p = at + nameLength;
        // The name must end here, which skips a longer name that starts with it.
        if (p < xml.size() && !IsXmlSpace(xml[p]) && xml[p] != '/' && xml[p] != '>') continue;
        const size_t close = xml.find('>', p);
        if (close == std::string::npos) return std::nullopt;
        for (;;) {
            while (p < close && IsXmlSpace(xml[p])) ++p;
            const size_t start = p;
            while (p < close && !IsXmlSpace(xml[p]) && xml[p] != '=' && xml[p] != '/') ++p;
            const std::string name = xml.substr(start, p - start);
            while (p < close && IsXmlSpace(xml[p])) ++p;
            // An attribute without '=' and a quoted value ends the search with nothing rather than
            // trying a later element. In <requestedExecutionLevel/>, for example, the empty name
            // meets '/'.
            if (p >= close || xml[p] != '=') return std::nullopt;
            ++p;
            while (p < close && IsXmlSpace(xml[p])) ++p;
            if (p >= close || (xml[p] != '"' && xml[p] != '\'')) return std::nullopt;
            const size_t valueEnd = xml.find(xml[p], p + 1);
            if (valueEnd == std::string::npos || valueEnd > close) return std::nullopt;
            if (name == kLevelAttribute)
                return LevelAttribute{start, valueEnd + 1, xml.substr(p + 1, valueEnd - p - 1)};
            p = valueEnd + 1;
        }
    }
    return std::nullopt;
}

bool IsProgramManifest(const Resource& r) {
    // Both the type and the name must be numeric ids, not strings.
    return r.type.text.empty() && r.type.id == kResourceTypeManifest && r.name.text.empty() &&
           r.name.id == kProgramManifestId;
}

std::vector<Resource> ProgramManifests(const Bytes& program) {
    std::vector<Resource> found;
    for (Resource& r : ReadResources(program))
        if (IsProgramManifest(r)) found.push_back(std::move(r));
    return found;
}

}  // namespace

std::optional<std::string> RequestedExecutionLevel(const Bytes& program) {
    for (const Resource& r : ProgramManifests(program))
        if (auto level = FindLevel(std::string(r.data.begin(), r.data.end()))) return level->value;
    return std::nullopt;
}

Bytes WithInvokerLevel(const Bytes& program) {
    const std::vector<Resource> manifests = ProgramManifests(program);
    if (manifests.empty())
        throw std::invalid_argument(
            "the program has no manifest (resource type 24, id 1) to ask Windows for the "
            "invoker's rights, so Windows would guess from its name whether it needs "
            "administrator rights");
    const std::string invoker = std::string(kLevelAttribute) + "=\"" + kInvokerLevel + "\"";
    Bytes out = program;
    for (const Resource& r : manifests) {
        std::string xml(r.data.begin(), r.data.end());
        const std::optional<LevelAttribute> level = FindLevel(xml);
        if (!level)
            throw std::invalid_argument(
                "the program's manifest names no level of rights (a requestedExecutionLevel "
                "element with a 'level'), so Windows would guess from its name whether it needs "
                "administrator rights");
        const size_t length = level->end - level->start;
        // level="asInvoker" is 17 bytes and level="requireAdministrator" is 28, so 11 blanks
        // follow the new attribute. A span shorter than 17 cannot take it.
        if (length < invoker.size())
            throw std::invalid_argument("the program's manifest asks for the unknown level \"" +
                                        level->value + "\"");
        xml.replace(level->start, length, invoker + std::string(length - invoker.size(), ' '));
        // Each manifest is rewritten into the copy the previous one produced, so all of them end
        // up changed.
        out = WithResourceDataInPlace(out, r, Bytes(xml.begin(), xml.end()));
    }
    return out;
}

}  // namespace kpack
