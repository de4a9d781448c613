// Everything the runtime asks of the person in front of it goes through this
// one set of calls: the engine, the archive reader and the loader never show a
// window or look at the message queue themselves. The start-up fills the
// record once for the road it takes: the wizard's calls (message boxes, the
// progress page, a queue looked at now and then), or the unattended road's
// (no progress, no messages; what is not asked when unattended the engine
// answers itself). Tests fill it with scripted calls. Until it is filled (the authoring tool, native
// tests, fuzzing) nobody is there: a question counts as declined, a message
// and progress go nowhere, a missing disk is given up, nothing is cancelled,
// and a wait is only a wait.
//
// Cancel is a request: whoever notices the user's wish to stop only records it
// in g_runState.cancelRequested (through RequestCancel, engine side). The
// readers and steps see it at their next check and end with a cancelled
// result; the step that owns the installation's resources cleans up, once.
#pragma once
#include <stdint.h>

struct UserInterface {
    // Asks `question` with Yes and No; true for Yes. `noByDefault` makes No the
    // answer a careless Enter gives.
    bool (*ask)(const char* question, bool noByDefault);
    // Shows `text` until the user has read it; `error` shows it as a failure
    // rather than for information.
    void (*inform)(const char* text, bool error);
    // The next disk of a multi-disk set is missing: asks for disk
    // `diskNumber` (1 is the disk of the setup program). True to look for it
    // again (the user says it is in place, or chose not to stop); false when
    // the user gave up, which the call records as a cancel request.
    bool (*askForDisk)(int diskNumber);
    // The file loop's progress: `percent` (0 to 100) done, the file in hand,
    // and the parts fetched (the display goes back from the download texts to
    // those of the installation).
    void (*showPercent)(unsigned percent);
    void (*showFile)(const char* path);
    void (*downloadsDone)();
    // Gives the user a chance to act (handles what they did since the last
    // look, when a look is due) and says whether they have asked to stop. The
    // frequent callers (every 4096 bytes read) may call it freely.
    bool (*cancelled)();
    // The installer waits for something outside it (a program to end, a file
    // to be released): lets the system see that the user interface is not
    // hung, handling nothing meanwhile (its windows do not repaint).
    void (*stayResponsive)();
};

extern UserInterface g_userInterface;

// The calls through the record, answering as above while it is empty.
bool AskUser(const char* question, bool noByDefault);
void InformUser(const char* text, bool error);
bool AskForNextDisk(int diskNumber);
void StayResponsive();
// True once a cancel has been requested: recorded in g_runState, or answered
// now by the user interface's look at what the user did (then recorded).
bool CancelRequested();
