#include "engine/package_check.h"

#include "base/memory.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/engine_state.h"
#include "engine/message_text.h"
#include "engine/progress_report.h"
#include "package/package_digest.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "system/activity_log.h"

namespace {

// In 32 bits, so that the 32-bit program needs no 64-bit division helper:
// a large file is counted in hundredths of it.
void Advance(uint32_t done, uint32_t total) {
    if (!total) return;
    const uint32_t percent = total < 0x1000000 ? done * 100 / total : done / (total / 100);
    SetProgressPercent(percent > 100 ? 100 : percent);
}

void RecordDamage(DigestCheck result) {
    const char* path = g_runState.packagePath;
    LogActivity("The setup program %s is %s", path,
                result == kDigestShort ? "cut short" : "damaged (its digest differs)");
    SetInstallError(kErrorPackageDamaged, path);
}

}  // namespace

bool CheckPackageDigest() {
    const Block& table = g_package.packageDigest;
    if (!table.length) return true;
    const char* path = g_runState.packagePath;
    OwnedPackageFile file(OpenPackageFile(path));
    const DigestProgress progress = {Advance, CancelRequested};
    ShowCurrentFile(LookupMessage(kSectionGeneral, kTextChecking));
    SetProgressPercent(0);
    g_engine.checkingPackage = true;
    const DigestCheck result =
        file.Get() ? CheckFileDigest(file.Get(), g_package.digestStart,
                                     DigestOfFile(table.data, 0), &progress)
                   : kDigestShort;
    g_engine.checkingPackage = false;
    ShowCurrentFile("");
    SetProgressPercent(0);
    if (result == kDigestMatches) {
        LogActivity("Checked the setup program %s: intact", path);
        return true;
    }
    if (result == kDigestStopped) return false;
    if (result == kDigestNoMemory) {
        SetInstallError(kErrorOutOfMemory, nullptr);
        return false;
    }
    RecordDamage(result);
    return false;
}

void ReportDamagedPackage() {
    RecordDamage(static_cast<DigestCheck>(g_package.damage));
    if (g_runState.silent) return;
    char* text = FormatWithPath({kSectionGeneral, kErrorPackageDamaged}, g_runState.packagePath);
    // Without texts (the damage stopped the load before them) nothing can be
    // said in the package's language; the exit code and the log still tell.
    if (text && *text) InformUser(text, true);
    if (text) FreeBlock(text);
}
