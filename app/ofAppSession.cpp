// The program under a session manager: the session's open and save reach
// the set file operations, its optional GUI is the window, and the
// modified mark is the title's (EditMark's). Without a session (ofApp::session null)
// nothing here runs.

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"

class ofApp::SessionSide : public SessionHost {
  public:
    explicit SessionSide(ofApp& app) : app_(app) {}

    SessionOutcome openSession(const std::filesystem::path& file, bool exists,
                               const std::string& clientId) override {
        // Before the set's endpoints open, so that they open on clients of
        // the session's name.
        app_.nameMidiClients(clientId);
        if (exists) {
            if (!app_.openSet(file.string()))
                return {SessionError::badProject, "cannot load the set file " + file.string()};
        } else {
            app_.viewMode = ViewMode::graph;
            app_.clearSet();
        }
        markClean();
        named(file);
        return {};
    }

    SessionOutcome saveSession(const std::filesystem::path& file) override {
        // A failed write leaves an earlier file of that name and its backups
        // whole.
        if (!ofApp::writeSetFile(file, app_.setDocument()))
            return {SessionError::general, "cannot write the set file " + file.string()};
        markClean();
        named(file);
        return {};
    }

    void showGui(bool shown) override {
        if (ofAppGLFWWindow* w = window()) w->setVisible(shown);
    }
    bool isGuiShown() override {
        ofAppGLFWWindow* w = window();
        return w && w->isVisible();
    }
    bool isDirty() override { return app_.isModified(); }
    void quit() override {
        if (ofAppGLFWWindow* w = window()) w->setShouldClose(true);
    }

  private:
    static ofAppGLFWWindow* window() {
        ofMainLoop* loop = ofGetMainLoop();
        return loop ? loop->getWindow() : nullptr;
    }
    // The file's name in the title, and its folder the load dialog's, as
    // after a load or a save through the dialogs.
    void named(const std::filesystem::path& file) {
        const std::string path = file.string();
        app_.fileName = file.filename().string();
        app_.lastFolder = path.substr(0, path.find(app_.fileName));
        app_.followSetFolder();
        app_.setTitle(app_.fileName);
    }
    void markClean() { app_.markSaved(); }

    ofApp& app_;
};

void ofApp::pollSession() {
    if (!session) return;
    SessionSide side(*this);
    // Sets load only once the port lists are read (as the command line's
    // set does): until then the manager's messages wait.
    session->poll(side, menu != nullptr);
}

bool ofApp::saveToSession() {
    if (!session) return false;
    SessionSide side(*this);
    return session->saveNow(side);
}
