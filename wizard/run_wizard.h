// The wizard: the variant's pages, one at a time.
#pragma once
#include <windows.h>

// Shows the variant's pages until the user leaves the wizard (or, in preview
// mode, the one page of the preview); the current page type is then -1.
void RunWizard();

// Shows the current page type's page with `procedure` until a result is set,
// stepping the file loop between message batches while an installation runs.
// Returns the page result; 2 (Exit) when the page cannot be created.
int RunPage(DLGPROC procedure);

// Makes `pageType`'s first place in the page sequence the next page, as if
// Next had been chosen on the page before it. False (nothing changed) when
// the sequence does not hold it.
bool GoToPageType(int pageType);
