/*
 * Turns the shortcut fields a manifest writes into the forms the package stores, and back again.
 * ShortcutFolderElement maps one folder, either a named place with optional sub-folders or a
 * Programs sub-folder, to its stored token path. ShortcutFolderList joins such elements with the
 * menu folder separator, ShortcutLinkName and ShortcutIconFile check and normalize names, and
 * ReadableShortcutFolders splits a stored list back into manifest spelling. Each checker clears
 * `problem` first and, on failure, leaves a reason in it and returns an empty string.
 */
#include "tools/pack/shortcut_names.h"

#include <algorithm>

#include "package/relative_path.h"
#include "package/shortcut_tokens.h"

namespace kpack {

namespace {

const char kLink[] = ".lnk";

struct ShortcutPlace {
    const char* name;   // as the manifest writes it
    const char* token;  // as the package stores it ("" for the Programs menu)
    bool subFolders;    // whether sub-folders may follow
};
// Places are found by manifest name when writing and by token when reading back; only the Programs
// menu has an empty token, and startup and quick-launch take no sub-folders.
const ShortcutPlace kPlaces[] = {
    {"programs", "", true},
    {"start-menu", kStartMenuToken, true},
    {"startup", kStartupToken, false},
    {"quick-launch", kQuickLaunchToken, false},
    {"desktop", kDesktopToken, true},
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        // Only ASCII letters are changed; other bytes, including those of multibyte names, are
        // left as they are.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

bool BeginsWithIgnoringCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && Lower(text.substr(0, start.size())) == Lower(start);
}

const ShortcutPlace* FindPlace(const std::string& name) {
    for (const ShortcutPlace& place : kPlaces)
        if (Lower(name) == place.name) return &place;
    return nullptr;
}

std::string WithBackslashes(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Sub-folders are made below their place and removed again by the
// uninstaller: they must stay below it, and a ';' would split the list.
std::string SubFolderProblem(const std::string& subFolder) {
    if (subFolder.find(';') != std::string::npos)
        return "holds a ';', which separates folders (give a list instead)";
    if (const char* problem = RelativePathProblem(subFolder.c_str()))
        return std::string("must name folders below its place, but ") + problem;
    return "";
}

}  // namespace

std::string ShortcutFolderElement(const std::string& written, std::string* problem) {
    problem->clear();
    if (written.empty()) {
        *problem = "names no folder (write \"programs\" for the Programs menu itself)";
        return "";
    }
    // Either slash splits the place from the rest: desktop/Tools gives the desktop token followed
    // by \Tools, programs/Acme gives Acme, and programs alone gives an empty element.
    const size_t separator = written.find_first_of("/\\");
    const std::string first = written.substr(0, separator);
    const std::string rest = separator == std::string::npos ? "" : written.substr(separator + 1);
    const ShortcutPlace* place = FindPlace(first);
    if (!place) {
        // A sub-folder of the Programs menu, which must not read as a token.
        for (const char* token : {kStartMenuToken, kStartupToken, kQuickLaunchToken, kDesktopToken})
            if (BeginsWithIgnoringCase(written, token)) {
                *problem =
                    "begins with a folder token; write \"start-menu\", \"startup\", "
                    "\"quick-launch\" or \"desktop\" instead";
                return "";
            }
        *problem = SubFolderProblem(written);
        // For example, Acme/Tools passes the checks and is stored as Acme\Tools.
        return problem->empty() ? WithBackslashes(written) : "";
    }
    if (separator == std::string::npos) return place->token;
    // startup/Acme fails here; a place that takes sub-folders checks the rest like any Programs
    // sub-folder.
    if (!place->subFolders) {
        *problem = std::string("\"") + place->name + "\" takes no sub-folder";
        return "";
    }
    *problem = SubFolderProblem(rest);
    if (!problem->empty()) return "";
    const std::string subFolder = WithBackslashes(rest);
    return place->token[0] ? place->token + ("\\" + subFolder) : subFolder;
}

std::string ShortcutFolderList(const std::vector<std::string>& written, std::string* problem) {
    problem->clear();
    if (written.empty()) {
        *problem = "lists no folder (\"programs\" is the Programs menu itself)";
        return "";
    }
    std::vector<std::string> elements;
    for (const std::string& folder : written) {
        std::string element = ShortcutFolderElement(folder, problem);
        // Duplicates are judged on the converted elements with case ignored, so programs/Acme and
        // ACME clash.
        if (problem->empty() &&
            std::any_of(elements.begin(), elements.end(),
                        [&](const std::string& e) { return Lower(e) == Lower(element); }))
            *problem = "is listed twice";
        if (!problem->empty()) {
            *problem = "\"" + folder + "\" " + *problem;
            return "";
        }
        elements.push_back(element);
    }
    // The Programs menu itself is an empty element, which the runtime skips
    // at the end of the list (a trailing ';'): it goes first instead.
    if (elements.size() > 1 && elements.back().empty()) {
        elements.pop_back();
        elements.insert(elements.begin(), "");
    }
    std::string joined;
    for (size_t i = 0; i < elements.size(); ++i)
        joined += (i ? std::string(1, kMenuFolderSeparator) : "") + elements[i];
    return joined;
}

std::string ShortcutLinkName(const std::string& written, std::string* problem) {
    problem->clear();
    if (written.empty()) {
        *problem = "is empty";
        return "";
    }
    for (char c : written)
        if (static_cast<unsigned char>(c) < 32 ||
            std::string("\\/:*?\"<>|").find(c) != std::string::npos) {
            *problem = "must be a file name, without \\ / : * ? \" < > | or control characters";
            return "";
        }
    // Rejects names such as ".." or " . " that hold nothing but dots and spaces.
    if (written.find_first_not_of(". ") == std::string::npos) {
        *problem = "is made only of dots and spaces";
        return "";
    }
    const size_t n = sizeof kLink - 1;
    // The extension check ignores case: Acme.LNK is kept as written, and Acme becomes Acme.lnk.
    if (written.size() >= n && Lower(written.substr(written.size() - n)) == kLink) return written;
    return written + kLink;
}

std::string ShortcutIconFile(const std::string& written, std::string* problem) {
    problem->clear();
    // An empty icon file is allowed and reports no problem.
    if (written.empty()) return "";
    if (const char* reason = RelativePathProblem(written.c_str())) {
        *problem = std::string("must be a file below the installation folder, but ") + reason;
        return "";
    }
    return WithBackslashes(written);
}

std::vector<std::string> ReadableShortcutFolders(const std::string& stored) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t end = stored.find(kMenuFolderSeparator, at);
        // With no separator left, the element runs to the end of the text.
        std::string element = stored.substr(at, end == std::string::npos ? end : end - at);
        std::string readable;
        for (const ShortcutPlace& place : kPlaces) {
            const std::string token = place.token;
            if (token.empty() || !BeginsWithIgnoringCase(element, token)) continue;
            std::string rest = element.substr(token.size());
            // A place without sub-folders matches only its bare token; longer text there is a
            // Programs sub-folder whose name starts like the token.
            if (!place.subFolders && !rest.empty()) continue;  // a Programs sub-folder
            if (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
            readable = place.name + (rest.empty() ? "" : "/" + rest);
            break;
        }
        if (readable.empty())
            readable = element.empty() || FindPlace(element.substr(0, element.find('\\')))
                           ? "programs" + (element.empty() ? "" : "/" + element)
                           : element;
        std::replace(readable.begin(), readable.end(), '\\', '/');
        out.push_back(readable);
        // A separator at the very end adds no empty element, while one at the start gives
        // "programs" first.
        if (end == std::string::npos || end + 1 == stored.size()) return out;
        at = end + 1;
    }
}

}  // namespace kpack
