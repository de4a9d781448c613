// Opening a document with the program its type is associated with.
#pragma once

// Asks the shell to open `file`; when the shell cannot, starts the open
// command registered for `extension` (with its dot) with the file. Gives up
// silently when neither exists.
void OpenDocument(const char* file, const char* extension);
