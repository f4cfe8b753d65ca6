#pragma once
// What a load that fails must leave as it was: the open set's saved text,
// its very modules (not copies made anew), its title, file name, folder and
// view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"

struct OpenSetState {
    std::string document;
    std::vector<const ModuleInterface*> modules;
    std::string title, fileName, lastFolder;
    ViewMode viewMode = ViewMode::graph;

    // Taken between frames: a running set moves on (zones drift, a Noise
    // module moves the box it drives), so two frames of it need not save
    // alike.
    static OpenSetState of(ofApp& app) {
        OpenSetState s;
        s.document = ofJsonToPrettyText(app.setDocument());
        for (auto& module : app.graph.modules())
            s.modules.push_back(module.get());
        s.title = ofGetWindowTitle();
        s.fileName = app.fileName;
        s.lastFolder = app.lastFolder;
        s.viewMode = app.viewMode;
        return s;
    }
};

inline void expectKept(const OpenSetState& before, ofApp& app) {
    const OpenSetState after = OpenSetState::of(app);
    EXPECT_EQ(after.document, before.document) << "the open set's saved text changed";
    EXPECT_EQ(after.modules, before.modules) << "the open set's modules were replaced";
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.fileName, before.fileName);
    EXPECT_EQ(after.lastFolder, before.lastFolder);
    EXPECT_EQ(after.viewMode, before.viewMode);
}
