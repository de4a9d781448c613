// The check word that precedes an extension library image in its chunk. It ties
// the image to the package it was written into: it folds the configuration's
// 10-byte key block into a sum seeded by the image length, so a library copied
// from another package, or a cut-off image, is refused. The package writer
// computes the same word.
#pragma once
#include <stdint.h>

enum : uint32_t { kExtensionKeyLength = 10 };

uint32_t ExtensionCheckWord(uint32_t imageLength, const uint8_t key[kExtensionKeyLength]);
