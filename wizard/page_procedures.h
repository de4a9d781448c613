// The procedure of each page type.
#pragma once
#include <windows.h>

// The procedure of `pageType`; null for a type that has none.
DLGPROC PageProcedure(int pageType);

// Texts only: Back, Next and Cancel; the Information page may rename Next.
INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Holds Next back until the reader agrees.
INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Switches the variant, and with it the language, as soon as one is chosen.
INT_PTR CALLBACK VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Names the destination folder and starts the installation with Start.
INT_PTR CALLBACK ConfirmationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Chooses the installation folder and checks it before the wizard moves on.
INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Starts the installation when it opens and keeps Cancel live while it runs.
INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Reports the installation's success or failure.
INT_PTR CALLBACK EndPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
