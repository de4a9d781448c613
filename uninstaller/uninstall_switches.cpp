/*
 * Parses the uninstaller's command line into UninstallSwitches, and builds the command line the
 * original hands its temp copy in the form the parser reads back. Parsing skips the program name,
 * then reads words left to right: /S, /Q and /X set silent (/X also fromInstaller); /O reads a
 * process handle, a pipe handle and a quoted original path and marks the copy; /LOG= reads a file.
 * Any other word, or a malformed argument, stops parsing with known false, keeping what was read
 * before it.
 */
#include "uninstaller/uninstall_switches.h"

#include <string.h>

namespace {

const char* SkipSpaces(const char* at) {
    while (*at == ' ' || *at == '\t') ++at;
    return at;
}

const char* SkipProgramName(const char* at) {
    at = SkipSpaces(at);
    if (*at == '"') {
        ++at;
        while (*at && *at != '"') ++at;
        // An unclosed quote makes the rest of the line the name, leaving at on the terminator, so
        // no switches are read.
        return *at ? at + 1 : at;
    }
    while (*at && *at != ' ' && *at != '\t') ++at;
    return at;
}

bool IsWordEnd(char c) { return c == 0 || c == ' ' || c == '\t'; }

// A decimal number that fits 32 bits, ending a word; null otherwise.
const char* ReadNumber(const char* at, uint32_t* value) {
    uint64_t n = 0;
    const char* start = at;
    while (*at >= '0' && *at <= '9') {
        n = n * 10 + static_cast<uint32_t>(*at - '0');
        // n is 64-bit and checked after each digit, so 4294967296 is rejected instead of wrapping;
        // leading zeros are accepted.
        if (n > 0xFFFFFFFFu) return nullptr;
        ++at;
    }
    if (at == start || !IsWordEnd(*at)) return nullptr;
    *value = static_cast<uint32_t>(n);
    return at;
}

// A non-empty quoted path that fits `out`, ending a word; null otherwise.
const char* ReadQuotedPath(const char* at, char* out, uint32_t capacity) {
    if (*at != '"') return nullptr;
    const char* close = strchr(at + 1, '"');
    // The path runs to the next quote, so it cannot hold one; with capacity 260 it may have up to
    // 259 characters, and the closing quote must end the word.
    if (!close || close == at + 1 || static_cast<uint32_t>(close - at - 1) >= capacity ||
        !IsWordEnd(close[1]))
        return nullptr;
    memcpy(out, at + 1, static_cast<size_t>(close - at - 1));
    out[close - at - 1] = 0;
    return close + 1;
}

// The words after "/O"; null when they are not all there.
const char* ReadOriginal(const char* at, UninstallSwitches* s) {
    at = ReadNumber(SkipSpaces(at), &s->originalProcess);
    if (at) at = ReadNumber(SkipSpaces(at), &s->resultPipe);
    if (at) at = ReadQuotedPath(SkipSpaces(at), s->originalPath, sizeof s->originalPath);
    return at;
}

// "/LOG=" followed by a file: quoted, or up to the end of the word; it must
// fit. Null otherwise.
const char* ReadLogPath(const char* at, char* out) {
    if (*at == '"') return ReadQuotedPath(at, out, kPathCapacity);
    const char* end = at;
    while (!IsWordEnd(*end)) ++end;
    const size_t length = static_cast<size_t>(end - at);
    if (length == 0 || length >= kPathCapacity) return nullptr;
    memcpy(out, at, length);
    out[length] = 0;
    return end;
}

bool IsLogSwitch(const char* at) {
    // Each letter is compared with bit 0x20 set, so /LOG=, /log= and /Log= all match; the caller
    // skips these five characters.
    return at[0] == '/' && (at[1] | 0x20) == 'l' && (at[2] | 0x20) == 'o' &&
           (at[3] | 0x20) == 'g' && at[4] == '=';
}

// Appends `text`; false when it and the terminator would not fit.
bool Append(char* out, uint32_t capacity, const char* text) {
    const size_t used = strlen(out), length = strlen(text);
    // With capacity 10 and 6 characters used, text of up to 3 characters fits, leaving room for
    // the terminator.
    if (length >= capacity - used) return false;
    memcpy(out + used, text, length + 1);
    return true;
}

bool AppendNumber(char* out, uint32_t capacity, uint32_t value) {
    // Ten digits hold any 32-bit value, up to 4294967295, plus the terminator; digits are written
    // from the end backwards, and the do loop gives 0 its one digit.
    char digits[11];
    int at = sizeof digits - 1;
    digits[at] = 0;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    return Append(out, capacity, digits + at);
}

}  // namespace

void ParseUninstallSwitches(const char* commandLine, UninstallSwitches* s) {
    memset(s, 0, sizeof *s);
    s->known = true;
    const char* at = SkipSpaces(SkipProgramName(commandLine));
    while (*at) {
        if (IsLogSwitch(at)) {
            at = ReadLogPath(at + 5, s->logPath);
            if (!at) {
                s->known = false;
                return;
            }
            at = SkipSpaces(at);
            continue;
        }
        const char letter = static_cast<char>(at[1] | 0x20);
        // A switch is a slash and one letter ending the word, so /S matches while /SX or /silent
        // makes the line unknown.
        if (at[0] != '/' || !IsWordEnd(at[2]) ||
            (letter != 's' && letter != 'q' && letter != 'x' && letter != 'o')) {
            s->known = false;
            return;
        }
        at += 2;
        if (letter == 'o') {
            at = ReadOriginal(at, s);
            if (!at) {
                s->known = false;
                // A partly read /O leaves no partial original path in the switches.
                s->originalPath[0] = 0;
                return;
            }
            // Set only once all three /O arguments have been read.
            s->isCopy = true;
        } else {
            s->silent = true;
            if (letter == 'x') s->fromInstaller = true;
        }
        at = SkipSpaces(at);
    }
}

bool FormatCopyCommandLine(char* out, uint32_t capacity, const char* copyPath, bool silent,
                           uint32_t originalProcess, uint32_t resultPipe, const char* originalPath,
                           const char* logPath) {
    if (capacity == 0) return false;
    out[0] = 0;
    const bool fits =
        Append(out, capacity, "\"") && Append(out, capacity, copyPath) &&
        Append(out, capacity, silent ? "\" /S /O " : "\" /O ") &&
        AppendNumber(out, capacity, originalProcess) && Append(out, capacity, " ") &&
        AppendNumber(out, capacity, resultPipe) && Append(out, capacity, " \"") &&
        Append(out, capacity, originalPath) && Append(out, capacity, "\"") &&
        (!logPath[0] || (Append(out, capacity, " /LOG=\"") && Append(out, capacity, logPath) &&
                         Append(out, capacity, "\"")));
    // When anything does not fit, out is left empty rather than cut short, and false is returned.
    if (!fits) out[0] = 0;
    return fits;
}
