// The header band and side panel as the page about to be shown asks for them.
#pragma once
#include "package/wizard_page.h"

// Header band: its brush, controls, title (bold unless it brings its own
// tags) and subtitle, placement, or hidden when the page has no header. Side
// panel: its brush and placement, or hidden. Both are repainted. A null page
// hides both.
void ShowBandsForPage(const WizardPage* page);
