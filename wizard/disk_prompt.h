// The questions asked when the next disk of a multi-disk set is missing: the
// disk prompt call of the user interface (base/user_interface.h).
#pragma once

// Asks for disk `diskNumber` with OK and Cancel. OK, or Cancel and then No to
// whether to stop, gives true: the reader looks for the disk again. Yes to
// stopping leaves the wizard and requests the cancel, which the step that
// reads honours (error 15, the run abandoned); false then.
bool AskForDisk(int diskNumber);
