#pragma once
// File dialogs: GTK 3's file chooser. Tests answer them through a hook.

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ofFileDialogResult {
    bool bSuccess = false;
    std::string filePath;  // full path of the chosen file
    std::string fileName;  // its last component
    const std::string& getPath() const { return filePath; }
    const std::string& getName() const { return fileName; }
};

// A choice of the chooser's file types: its name ("Set files (*.vrk)") and
// the shell patterns of the files it shows ("*.vrk"); "*" shows all.
struct ofFileDialogFilter {
    std::string name;
    std::vector<std::string> patterns;
    bool operator==(const ofFileDialogFilter&) const = default;
};

struct ofFileDialogRequest {
    enum Kind { Save, Load };
    Kind kind = Load;
    std::string title;        // window title (load) or message (save)
    std::string defaultName;  // save: suggested file name
    bool folderSelection = false;
    // Where the chooser opens: the caller's folder, else the folder last
    // chosen in a dialog of the same purpose, else the chooser's own.
    std::string startFolder;
    // The file types offered, the first chosen at first; none: all files.
    std::vector<ofFileDialogFilter> filters;
    // What the dialog chooses ("sets", "images"): dialogs of one purpose
    // share their last folder. Empty: none is remembered.
    std::string purpose;
};

ofFileDialogResult ofSystemSaveDialog(const std::string& defaultName, const std::string& message);
ofFileDialogResult ofSystemLoadDialog(const std::string& windowTitle = "",
                                      bool folderSelection = false,
                                      const std::string& defaultPath = "");
// Any dialog as the request says (its kind, filters, purpose).
ofFileDialogResult ofSystemFileDialog(const ofFileDialogRequest& request);

// The last folder chosen in, by purpose: the folder of the file chosen, or
// the folder chosen. The program keeps them between runs. Main thread.
std::map<std::string, std::string> ofGetFileDialogFolders();
void ofSetFileDialogFolders(std::map<std::string, std::string> folders);

// Tests: every dialog is answered by the hook instead of being shown; null
// shows the real dialogs again. Returns the previous hook.
using ofFileDialogHook = std::function<ofFileDialogResult(const ofFileDialogRequest&)>;
ofFileDialogHook ofSetFileDialogHook(ofFileDialogHook hook);
