/*
 * Pulls the '#'-delimited tokens out of a text, and matches a token against the path variable
 * names unit by unit with ASCII case folded.
 */
#include "tools/pack/path_tokens.h"

#include "base/ascii_case.h"
#include "package/path_variable_names.h"

namespace kpack {

std::vector<std::string> PathTokens(const std::string& text) {
    std::vector<std::string> tokens;
    for (size_t open = text.find('#'); open != std::string::npos;) {
        const size_t close = text.find('#', open + 1);
        // An unpaired last '#' opens no token: "a#b#c#d" gives only "#b#". The search restarts
        // past each close, so "#x##y#" gives "#x#" and "#y#".
        if (close == std::string::npos) break;
        tokens.push_back(text.substr(open, close - open + 1));
        open = text.find('#', close + 1);
    }
    return tokens;
}

int PathVariableOf(const std::string& token) {
    for (int i = 0; i < kPathVariableCount; ++i) {
        const std::string name = kPathVariableNames[i];
        // Only names of the token's exact length are compared.
        if (name.size() != token.size()) continue;
        size_t k = 0;
        while (k < name.size() && LowerAscii(name[k]) == LowerAscii(token[k])) ++k;
        if (k == name.size()) return i;
    }
    return -1;
}

}  // namespace kpack
