#include <fstream>

#include "FuzzEntries.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofSystemUtils.h"

namespace {

// Every module sets up a page with GL objects; larger graphs only slow the
// search without reaching other code.
constexpr std::size_t maxModules = 8;

}  // namespace

void fuzzSetFile(ofApp& app, const std::filesystem::path& file, const std::uint8_t* data,
                 std::size_t size) {
    ofJson document = ofJson::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return;
    if (document.is_object()) {
        auto modules = document.find("Modules");
        if (modules != document.end() && modules->size() > maxModules) return;
    }
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto answer = [](const std::filesystem::path& path) {
        return ofSetFileDialogHook([path](const ofFileDialogRequest&) {
            ofFileDialogResult result;
            result.bSuccess = true;
            result.filePath = path.string();
            result.fileName = path.filename().string();
            return result;
        });
    };
    const std::string open = ofJsonToPrettyText(app.setDocument());
    ofFileDialogHook previous = answer(file);
    app.loadSet();
    // The file name is taken only by a load that succeeded; one that failed
    // leaves the open set as it was, with nothing of the file in it.
    bool loaded = app.fileName == file.filename().string();
    if (!loaded && ofJsonToPrettyText(app.setDocument()) != open) __builtin_trap();
    {
        // Read as one document, the file must load to the same set, or be
        // refused as well: the tables the load read its long lists into
        // stand for the document's arrays.
        const std::string tabled = ofJsonToPrettyText(app.setDocument());
        app.setReading = ofApp::SetReading::wholeDocument;
        const bool loadedWhole = app.openSet(file.string());
        app.setReading = ofApp::SetReading::tabled;
        if (loadedWhole != loaded) __builtin_trap();
        if (ofJsonToPrettyText(app.setDocument()) != tabled) __builtin_trap();
    }
    // What was loaded is updated and drawn, then must save again.
    if (ofMainLoop* loop = ofGetMainLoop()) loop->step();
    std::string text = ofJsonToPrettyText(app.setDocument());
    if (text.empty()) __builtin_trap();
    if (loaded) {
        // Saved through the dialog, the set must load again, to the same
        // graph: a saved file that its own reader refuses loses the set.
        // Compared before any frame runs: a running set moves on (a Noise
        // module moves the box of the one it drives, zones drift), so two
        // frames of it need not save alike.
        std::filesystem::path saved = file.parent_path() / "saved.vrk";
        answer(saved);
        app.saveSet();
        std::string savedText = ofJsonToPrettyText(app.setDocument());
        // Cleared first: a reload that failed would keep the set as saved.
        app.clearSet();
        app.loadSet();
        if (app.fileName != saved.filename().string()) __builtin_trap();
        if (ofJsonToPrettyText(app.setDocument()) != savedText) __builtin_trap();
        if (ofMainLoop* loop = ofGetMainLoop()) loop->step();
    }
    ofSetFileDialogHook(previous);
    app.clearSet();
}
