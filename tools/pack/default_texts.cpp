#include "tools/pack/default_texts.h"

#include "package/message_ids.h"

namespace kpack {

MessageSections DefaultTexts(const std::string& name, const std::string& version) {
    const std::string full = version.empty() ? name : name + " " + version;
    MessageSections s;
    s[kSectionWelcome] = {
        "Welcome",
        "",
        "<fontsize=12><b>Welcome to the " + name + " Setup</b></font>",
        "This program will install " + full + " on your computer.",
        "It is strongly recommended that before proceeding, you ensure that no other Windows "
        "programs are running.",
        "If you do not wish to install " + name +
            ", click 'Exit' now, otherwise click 'Next' to "
            "continue."};
    s[kSectionInformation] = {"Information", "Please read the information below.", "", ""};
    s[kSectionLicence] = {
        "License", "Please read the license agreement below.",    "",
        "",        "I agree with the above terms and conditions", "I do not agree"};
    s[kSectionFolder] = {"Directory",
                         "Choose an installation folder and click Next to continue.",
                         name + "'s files will be installed in the following directory :",
                         "",
                         "",
                         "Click 'Next' to continue.",
                         "Disk space needed :",
                         "Available disk space :",
                         "%d Mb"};
    s[kSectionConfirmation] = {"Confirmation",
                               name + " is now ready to be installed.",
                               "",
                               name + " will be installed in the following directory :\n%s",
                               "",
                               "Click 'Start' to begin the installation."};
    s[kSectionProgress] = {"Installing", "Installation in progress, please wait.", "File :",
                           "",           "Downloading files, please wait.",        ""};
    s[kSectionEnd] = {
        "End",
        "Installation completed.",
        name + " has been successfully installed.",
        "Click 'Exit' to end the installation of " + name + ".",
        "",
        name + " could not be installed:\n\n%s",
        "Documentation",
        "",
        "You need to restart Windows so that all installed options can take effect. Click "
        "'Restart' if you want to restart Windows immediately.",
        ""};
    s[kSectionGeneral] = {
        full + " Setup",
        "Please select a directory",
        "Directory name:",
        "Drives",
        "Checking...",
        "Invalid directory.",
        "The destination directory doesn't exist. Do you want it to be created?",
        "One or more files are write-protected. Do you want to overwrite them anyway?",
        "",
        "The access to the following file is denied:\n%s",
        "The following file is in use:\n\n%s\n\nPlease close it and retry.",
        "There is not enough disk space in the target directory. Do you want to try anyway?",
        "Out of memory!",
        "You are currently in the process of installing components.\nIf you exit now, these "
        "components will not be installed correctly.\n\nAre you sure you want to cancel?",
        "Install has not completed. Are you sure you want to exit?",
        "The Install wizard did not complete the installation successfully.",
        "Cannot open the following file:\n%s",
        "Cannot create the following file:\n%s",
        "File corrupt or unreadable:\n%s",
        "Cannot write to the following file:\n%s",
        "Disk full!",
        "CRC error - cannot install the following file:\n%s",
        "The access to the following file is denied:\n%s",
        "successfully updated",
        "successfully removed",
        "successfully installed",
        "cannot remove, denied access",
        "error - cannot replace, denied access",
        "Please insert disk number %d.",
        "",
        "%s\n\nThis file exists and is a different language than the file to install.\n\nDo yo "
        "want to overwrite the installed version anyway?",
        "This file contains invalid data.",
        "Data error in the following file:\n%s\n\nDo you want to continue anyway?",
        "Do you want to run %s?",
        "Do you want to view %s?",
        name +
            " must be installed before this setup can continue. Please choose the folder "
            "where " +
            name + " is installed."};
    s[kSectionButtons] = {"< &Back", "&Next >", "E&xit", "&Start", "OK", "&Cancel", "&Restart"};
    s[kSectionVersionChoice] = {
        "Version", "Choose the version to install.",
        "Please select the version to install :", "Click 'Next' to continue."};
    return s;
}

}  // namespace kpack
