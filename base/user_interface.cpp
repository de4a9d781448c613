/*
 * Each wrapper calls its g_userInterface entry when set, and otherwise gives the declined,
 * given-up or silent answer.
 */
#include "base/user_interface.h"

#include "base/run_state.h"

UserInterface g_userInterface = {};

bool AskUser(const char* question, bool noByDefault) {
    return g_userInterface.ask && g_userInterface.ask(question, noByDefault);
}

void InformUser(const char* text, bool error) {
    if (g_userInterface.inform) g_userInterface.inform(text, error);
}

bool AskForNextDisk(int diskNumber) {
    return g_userInterface.askForDisk && g_userInterface.askForDisk(diskNumber);
}

void StayResponsive() {
    if (g_userInterface.stayResponsive) g_userInterface.stayResponsive();
}

bool CancelRequested() {
    // The interface is asked only until a cancel is recorded; after that the flag stays set and no
    // further look happens.
    if (!g_runState.cancelRequested && g_userInterface.cancelled && g_userInterface.cancelled())
        g_runState.cancelRequested = true;
    return g_runState.cancelRequested;
}
