/*
 * Builds the default English MessageSections for a product. Each section gets a list of texts
 * whose positions matter, so empty strings hold places that have no default text. The product
 * name, or the name with its version, is spliced into the texts that mention the product. The %s
 * and %d sequences are kept as written; nothing here fills them in.
 */
#include "tools/pack/default_texts.h"

#include "package/message_ids.h"

namespace kpack {

MessageSections DefaultTexts(const std::string& name, const std::string& version) {
    // With a version, full is name + " " + version, so "Demo" and "1.2" give "Demo 1.2". With an
    // empty version it is the name alone, without a trailing space.
    const std::string full = version.empty() ? name : name + " " + version;
    MessageSections s;
    // Only the Welcome texts and the General title use `full`; every other text names the product
    // without its version. The <fontsize=12><b> markup is stored as part of the heading string.
    s[kSectionWelcome] = {
        "Welcome",
        "",
        "<fontsize=12><b>Welcome to the " + name + " Setup</b></font>",
        "This program will install " + full + " on your computer.",
        "It is strongly recommended that you close all other Windows programs before "
        "continuing.",
        "If you do not wish to install " + name +
            ", click 'Exit' now; otherwise click 'Next' to "
            "continue."};
    s[kSectionInformation] = {"Information", "Please read the information below.", "", ""};
    // The two empty places keep the agreement choices in fifth and sixth place.
    s[kSectionLicence] = {"Licence", "Please read the licence agreement below.",  "",
                          "",        "I agree to the above terms and conditions", "I do not agree"};
    // The empty fourth and fifth entries keep the disk space labels and the "%d MB" format in
    // seventh to ninth place.
    s[kSectionFolder] = {"Folder",
                         "Choose an installation folder and click 'Next' to continue.",
                         name + "'s files will be installed in the following folder:",
                         "",
                         "",
                         "Click 'Next' to continue.",
                         "Disk space needed:",
                         "Available disk space:",
                         "%d MB"};
    // The folder text carries a %s after a line break; nothing here supplies its value.
    s[kSectionConfirmation] = {"Confirmation",
                               name + " is now ready to be installed.",
                               "",
                               name + " will be installed in the following folder:\n%s",
                               "",
                               "Click 'Start' to begin the installation."};
    s[kSectionProgress] = {"Installing", "Installation in progress. Please wait.", "File:",
                           "",           "Downloading files. Please wait.",        ""};
    // Success and failure texts share this section: the failure message with %s is sixth and the
    // incomplete-installation text is eleventh, each behind empty places.
    s[kSectionEnd] = {
        "End",
        "Installation completed.",
        name + " has been successfully installed.",
        "Click 'Exit' to end the installation of " + name + ".",
        "",
        name + " could not be installed:\n\n%s",
        "Documentation",
        "",
        "You need to restart Windows for the installation to take effect. Click 'Restart' to "
        "restart Windows now.",
        "",
        "The installation did not complete."};
    // The longest section, with placeholders such as the disk number's %d and the file texts' %s.
    // Both its first and its next-to-last texts are built from the product.
    s[kSectionGeneral] = {
        full + " Setup",
        "Please select a folder",
        "Folder name:",
        "Drives",
        "Checking...",
        "Invalid folder.",
        "The destination folder does not exist. Do you want to create it?",
        "One or more files are write-protected. Do you want to overwrite them anyway?",
        "",
        "Access to the following file is denied:\n%s",
        "The following file is in use:\n\n%s\n\nPlease close it and try again.",
        "There is not enough disk space in the destination folder. Do you want to continue "
        "anyway?",
        "Out of memory.",
        "The installation is in progress.\nIf you cancel now, the components will not be "
        "installed correctly.\n\nAre you sure you want to cancel?",
        "The installation is not complete. Are you sure you want to exit?",
        "The setup wizard did not complete the installation.",
        "Cannot open the following file:\n%s",
        "Cannot create the following file:\n%s",
        "The following file is damaged or unreadable:\n%s",
        "Cannot write to the following file:\n%s",
        "The disk is full.",
        "The following file fails its checksum and cannot be installed:\n%s",
        "Access to the following file is denied:\n%s",
        "successfully updated",
        "successfully removed",
        "successfully installed",
        "cannot remove: access denied",
        "error: cannot replace: access denied",
        "Please insert disk %d.",
        "",
        "%s\n\nThis file already exists, in a different language from the file to be "
        "installed.\n\nDo you want to overwrite the installed version anyway?",
        "This file contains invalid data.",
        "Data error in the following file:\n%s\n\nDo you want to continue anyway?",
        "Do you want to run %s?",
        "Do you want to view %s?",
        name +
            " must be installed before this setup can continue. Please choose the folder "
            "where " +
            name + " is installed.",
        "The setup program is damaged or incomplete. Please download it again."};
    // In each button text, the & marks the next letter as its keyboard shortcut, as Windows
    // controls show it; "OK" has none.
    s[kSectionButtons] = {"< &Back", "&Next >", "E&xit", "&Start", "OK", "&Cancel", "&Restart"};
    s[kSectionVersionChoice] = {
        "Version", "Choose the version to install.",
        "Please select the version to install:", "Click 'Next' to continue."};
    return s;
}

}  // namespace kpack
