// The checks an extension library image passes before it is written out and
// loaded: a library for another processor, or a cut-off or foreign file, must
// be refused with a clear message rather than handed to the system loader,
// which answers with a crash or an unspecific error.
#pragma once
#include <stdint.h>

// The PE machine values of the two processors the runtime is built for.
enum PeMachine : uint16_t { kPeMachineI386 = 0x014C, kPeMachineAmd64 = 0x8664 };

enum ExtensionImageCheck : int {
    kExtensionImageValid = 0,
    kExtensionImageDamaged = 1,       // not a complete Windows library (DLL)
    kExtensionImageOtherMachine = 2,  // a library, but for the other processor
};

// Checks the DOS and PE headers, that the image is a DLL for `machine` with
// the matching optional header, and that every section's stored data lies
// inside the `length` bytes. Reads nothing outside them.
ExtensionImageCheck CheckExtensionImage(const uint8_t* image, uint32_t length, uint16_t machine);
