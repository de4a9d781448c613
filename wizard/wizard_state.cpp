#include "wizard/wizard_state.h"

// One process-wide instance, zeroed before any page runs.
WizardState g_wizard = {};
