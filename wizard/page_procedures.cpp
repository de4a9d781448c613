/*
 * Maps a page type from the package's sequence to the dialog procedure that runs it; RunWizard
 * passes over a type that gets null here.
 */
#include "wizard/page_procedures.h"

#include "package/record_layout.h"
#include "wizard/confirmation_page.h"
#include "wizard/end_page.h"
#include "wizard/folder_page.h"
#include "wizard/licence_page.h"
#include "wizard/progress_page.h"
#include "wizard/text_pages.h"
#include "wizard/version_page.h"

DLGPROC PageProcedure(int pageType) {
    switch (pageType) {
    case kPageWelcome: return WelcomePageProc;
    case kPageInformation: return InformationPageProc;
    case kPageLicence: return LicencePageProc;
    case kPageFolder: return FolderPageProc;
    case kPageConfirmation: return ConfirmationPageProc;
    case kPageVersionChoice: return VersionPageProc;
    case kPageProgress: return ProgressPageProc;
    case kPageEnd: return EndPageProc;
    default: return nullptr;
    }
}
