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
    ofFileDialogHook previous = ofSetFileDialogHook([&file](const ofFileDialogRequest&) {
        ofFileDialogResult result;
        result.bSuccess = true;
        result.filePath = file.string();
        result.fileName = file.filename().string();
        return result;
    });
    app.loadSet();
    ofSetFileDialogHook(previous);
    // What was loaded is updated and drawn, then must save again.
    if (ofMainLoop* loop = ofGetMainLoop()) loop->step();
    std::string text = ofJsonToPrettyText(app.setDocument());
    if (text.empty()) __builtin_trap();
    app.clearSet();
}
