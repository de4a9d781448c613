/*
 * Writes the stored parts of downloaded entries as numbered ".bin" files into one folder, then
 * deletes part files that the new set does not name. IsPartFileName decides what counts as a part
 * file, so only names made of digits followed by ".bin" can ever be removed, and other files in
 * the folder stay.
 */
#include "tools/pack/part_folder.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"

namespace kpack {

namespace {

bool IsPartFileName(const std::string& name) {
    // A name needs at least one digit before ".bin". For example, "7.bin" passes, while ".bin"
    // gives dot 0 and fails.
    const size_t dot = name.size() >= 5 ? name.size() - 4 : 0;
    if (dot == 0 || name.compare(dot, 4, ".bin") != 0) return false;
    for (size_t i = 0; i < dot; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

std::string PartFileName(uint32_t archiveOffset) { return std::to_string(archiveOffset) + ".bin"; }

std::vector<std::string> WritePartFolder(const std::string& folder,
                                         const std::vector<DownloadPart>& parts) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        throw PackError("cannot create the folder for the download parts '" + folder + "'");
    // These are the names just written. Any part file not among them is stale.
    std::set<std::string> names;
    for (const DownloadPart& part : parts) {
        const std::string name = PartFileName(part.archiveOffset);
        WriteFileAtomically((fs::path(folder) / name).string(), part.data);
        names.insert(name);
    }
    std::vector<std::string> removed;
    // Listing and removal errors go into `error` and are not thrown. Only files that were actually
    // removed are reported.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !IsPartFileName(name) || names.count(name)) continue;
        if (fs::remove(entry.path(), error)) removed.push_back(entry.path().string());
    }
    return removed;
}

}  // namespace kpack
