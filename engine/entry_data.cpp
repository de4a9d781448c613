#include "engine/entry_data.h"

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "package/archive_stream.h"
#include "package/message_ids.h"

bool PositionAtEntryData(uint32_t offset) {
    const Positioning at = PositionArchive(offset);
    if (at == Positioning::kOk) return true;
    // After a cancel the archive is closed on purpose: no error of ours.
    // Given up at the disk prompt, the cancellation has recorded it.
    if (g_engine.installRunning)
        SetInstallError(at == Positioning::kCancelled ? kErrorCancelled : kErrorUnreadable,
                        at == Positioning::kCancelled ? nullptr : g_runState.volumePath);
    return false;
}
