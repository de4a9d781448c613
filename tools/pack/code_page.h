// The runtime shows every text through the system's 8-bit (ANSI) calls, so
// texts are stored in the package in one Windows code page. Manifests and text
// files are UTF-8; this converts them, and refuses what the code page cannot
// hold instead of letting the installer show garbled text.
#pragma once
#include <stdint.h>

#include <string>

namespace kpack {

const uint32_t kDefaultCodePage = 1252;  // Western European

// `utf8` in code page `codePage`. Throws PackError naming `what` when the text
// is not valid UTF-8 or holds a character the code page lacks.
std::string EncodeText(const std::string& utf8, uint32_t codePage, const std::string& what);

// True when the system can convert to `codePage` at all.
bool IsKnownCodePage(uint32_t codePage);

}  // namespace kpack
