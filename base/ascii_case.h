// Letter case of plain ASCII names: path variables, shortcut folder tokens
// and markup tags. They are compared without the locale rules of lstrcmpiA,
// which would also match texts that merely sort alike.
#pragma once

// `c` in lower case when it is an ASCII capital, else unchanged.
char LowerAscii(char c);
// True when `a` and `b` are the same text but for the case of ASCII letters.
bool SameIgnoringAsciiCase(const char* a, const char* b);
// The text after `prefix` when `text` begins with it in any letter case, else
// null; a text that ends sooner does not begin with it.
const char* AfterAsciiPrefix(const char* text, const char* prefix);
