#include "engine/entry_data.h"

#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "package/archive_stream.h"
#include "package/message_ids.h"

bool PositionAtEntryData(uint32_t offset) {
    const Positioning at = PositionArchive(offset);
    if (at == Positioning::kOk) return true;
    // A cancel requested (at the disk prompt, say) is no error of ours: the
    // step that owns the installation records it when it honours it. After
    // the clean-up the archive is closed on purpose.
    if (InstallationStopped()) return false;
    if (at == Positioning::kCancelled)
        SetInstallError(kErrorCancelled, nullptr);
    else
        SetInstallError(g_archive.volumeDamaged ? kErrorPackageDamaged : kErrorUnreadable,
                        g_runState.volumePath);
    return false;
}
