/*
 * Copies the variant record's default folder into g_runState.installFolder, leaving it unchanged
 * when the record has none or gives "#parent#".
 */
#include <string.h>

#include "package/default_folder.h"
#include "package/variant_texts.h"
#include "shell/run_state.h"

void ComputeDefaultFolder(const uint8_t* record) {
    const char* folder = VariantString(record, variant_layout::defaultFolder);
    if (!folder || strcmp(folder, "#parent#") == 0) return;
    strncpy(g_runState.installFolder, folder, kPathCapacity - 1);
}
