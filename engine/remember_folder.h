// Remembering the installation folder where the variant asks for it: in a
// registry value or an INI entry, for the next installation to offer.
#pragma once

void RememberInstallFolder();
