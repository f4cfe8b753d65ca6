#pragma once
// Set files loaded and saved through the file dialogs, answered by the
// toolkit's test hook.

#include <filesystem>
#include <string>
#include <vector>

#include "ofApp.h"
#include "ofSystemUtils.h"

// Answers every dialog with the path (or cancels when it is empty) for as
// long as it lives.
class DialogAnswer {
  public:
    explicit DialogAnswer(const std::filesystem::path& path) {
        previous_ = ofSetFileDialogHook([path, this](const ofFileDialogRequest& r) {
            asked.push_back(r);
            ofFileDialogResult result;
            result.bSuccess = !path.empty();
            result.filePath = path.string();
            result.fileName = path.filename().string();
            return result;
        });
    }
    ~DialogAnswer() { ofSetFileDialogHook(previous_); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;
    std::vector<ofFileDialogRequest> asked;

  private:
    ofFileDialogHook previous_;
};

inline void save(ofApp& app, const std::filesystem::path& path) {
    DialogAnswer answer(path);
    app.saveSet();
}

inline void load(ofApp& app, const std::filesystem::path& path) {
    DialogAnswer answer(path);
    app.loadSet();
}
