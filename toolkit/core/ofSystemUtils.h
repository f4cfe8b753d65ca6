#pragma once
// File dialogs: GTK 3's file chooser. Tests answer them through a hook.

#include <functional>
#include <string>

struct ofFileDialogResult {
    bool bSuccess = false;
    std::string filePath;  // full path of the chosen file
    std::string fileName;  // its last component
    const std::string& getPath() const { return filePath; }
    const std::string& getName() const { return fileName; }
};

struct ofFileDialogRequest {
    enum Kind { Save, Load };
    Kind kind = Load;
    std::string title;        // window title (load) or message (save)
    std::string defaultName;  // save: suggested file name
    bool folderSelection = false;
    std::string startFolder;  // load: where the chooser opens
};

ofFileDialogResult ofSystemSaveDialog(const std::string& defaultName, const std::string& message);
ofFileDialogResult ofSystemLoadDialog(const std::string& windowTitle = "",
                                      bool folderSelection = false,
                                      const std::string& defaultPath = "");

// Tests: every dialog is answered by the hook instead of being shown; null
// shows the real dialogs again. Returns the previous hook.
using ofFileDialogHook = std::function<ofFileDialogResult(const ofFileDialogRequest&)>;
ofFileDialogHook ofSetFileDialogHook(ofFileDialogHook hook);
