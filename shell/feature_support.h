// Features of a package that this runtime cannot carry out yet. A package that
// needs one is refused before anything is changed on the system, with a
// message that names it: installing only part of what the package asks and
// reporting success would leave a product that looks installed but is not.
#pragma once

// The first feature the loaded package (its current variant) needs that is
// not built, as a phrase for the message; null when the run can go ahead.
const char* FirstUnbuiltFeature();

// Shows (unless the run is unattended) that the package needs `feature`.
void ReportUnbuiltFeature(const char* feature);
