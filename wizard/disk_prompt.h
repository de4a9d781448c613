// The questions asked when the next disk of a multi-disk set is missing; the
// archive reader (package/archive_stream.h) reaches them through its table.
#pragma once

// Asks for disk `diskNumber` with OK and Cancel; true for OK.
bool AskForDisk(int diskNumber);
// Asks whether to stop the installation; on Yes ends it as cancelled: the
// wizard leaves, error 15 is recorded, the installation is cleaned up and
// the run abandoned. True when it was stopped.
bool StopAtDiskPrompt();
