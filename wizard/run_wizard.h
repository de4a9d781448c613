// The wizard: the variant's pages, one at a time.
#pragma once

// Shows the variant's pages until the user leaves the wizard.
void RunWizard();
