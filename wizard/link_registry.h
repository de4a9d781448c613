// The link targets of the current page's controls: each control that shows a
// text with links has one block of link records (wizard/markup_scanner.h),
// looked up when a link is clicked. Emptied on each page initialisation and at
// shut-down.
#pragma once
#include <stdint.h>

struct HWND__;

// Room for this many controls is made first; the registry grows past it.
const uint32_t kInitialLinkControls = 50;

// Hands `records` (a block of link records from AllocateBlock) to the registry,
// in place of the control's earlier block. When the registry cannot grow the
// block is freed and the control's links open their visible text instead.
void RegisterLinks(HWND__* control, uint8_t* records);

// The target of the control's link that starts at `position`; null when the
// control has no such link.
const char* FindLinkTarget(HWND__* control, uint32_t position);

// Frees every block and the registry itself.
void ClearLinks();
