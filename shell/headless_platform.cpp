// The package reader's calls into the windowing side, for native builds (tests,
// fuzzing, the inspector), which have no windows, registry or message queue.
#include <string.h>
#include <strings.h>

#include "package/default_folder.h"
#include "package/record_layout.h"
#include "package/variant_texts.h"
#include "shell/run_state.h"
#include "wizard/installer_message.h"
#include "wizard/message_pump.h"

void PumpMessages(bool) {}

void PumpMessagesDuringRead() {}

bool QueueLookDue() { return false; }

int ShowInstallerMessage(const char*, unsigned) { return 1; }

void ComputeDefaultFolder(const uint8_t* record) {
    const char* folder = VariantString(record, variant_layout::defaultFolder);
    char* out = g_runState.installFolder;
    if (!folder || !out) return;
    if (strcasecmp(folder, "#parent#") == 0) return;
    strncpy(out, folder, kPathCapacity - 1);
    out[kPathCapacity - 1] = 0;
}
