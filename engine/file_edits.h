// The variant's edits of text files, made after a successful installation;
// a file an edit cannot complete is restored as it was.
#pragma once

void ApplyFileEdits();
