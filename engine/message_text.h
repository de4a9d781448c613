// Texts of the engine's questions: a package message with a file path put in
// place of its "%s".
#pragma once
#include <stdint.h>

#include "package/message_ids.h"

// A new block (FreeBlock) holding message (section, index) with its first "%s"
// replaced by `path` and "%%" by "%"; any other '%' stays as written, so a
// package text can never make the formatting read arguments that are not
// there. Null when out of memory.
char* FormatWithPath(MessageId id, const char* path);
// Asks message `id` about `path` (Yes/No, question icon, No as default).
// True only for Yes; false also when there is no memory for the text.
bool AskAboutPath(MessageId id, const char* path);
