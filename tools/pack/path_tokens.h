// The "#...#" tokens of a text the installer expands, paired as the installer
// pairs them, and the path variable each names. Shared by the checks that
// refuse an unknown variable and those that judge where a path leads.
#pragma once
#include <string>
#include <vector>

namespace kpack {

// Each token of `text`: a '#' opens a token that the next '#' closes.
std::vector<std::string> PathTokens(const std::string& text);

// The PathVariable (package/path_variable_names.h) that `token` names, in any
// letter case as the installer compares them, or -1 for none.
int PathVariableOf(const std::string& token);

}  // namespace kpack
