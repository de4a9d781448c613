// Paths shortened to fit a narrow text: the middle folders give way to "...".
#pragma once

// Shortens the NUL-terminated `path` in place to about `max` characters by
// replacing whole folders after the first backslash with "...", keeping the
// start and the last backslash with the file name: "C:\Program Files\Some
// Dir\Sub\file.txt" with 30 becomes "C:\Program Files\...\file.txt". A path
// of at most `max` characters, without a backslash, or whose first and last
// backslashes are less than 4 apart stays as it is; the result may still be
// longer than `max` when the file name is. Never makes the text longer.
void ShortenPath(char* path, unsigned max);
