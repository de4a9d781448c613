// Reading the uninstaller's texts from its texts section, and filling in the
// one place-holder of a question.
#pragma once
#include <stdint.h>

#include "package/uninstaller_texts.h"

struct UninstallTexts {
    const char* text[kUninstallTextCount];  // in place in the section, or the defaults
};

// The texts of `body` (`length` bytes; null for none), each one that ends
// inside it and is not empty; the defaults for the rest.
void ReadUninstallTexts(const uint8_t* body, uint32_t length, UninstallTexts* texts);

// `pattern` with its first "%s" replaced by `value`, into `out` (`capacity`
// bytes); every other character is copied as it is. False, with `out` empty,
// when the result does not fit.
bool FillPlaceholder(char* out, uint32_t capacity, const char* pattern, const char* value);
