// Autosave and recovery: this run's set written to the autosaves' folder
// while it is modified, and an ended run's autosave offered at start (see
// AutosaveFolder.h for the folder's files).
//
// The autosave: every autosaveSeconds (by the toolkit's clock) while the set
// is modified and something changed since the last one, the document is
// built on the main thread, its modules' entries over as many frames as it
// takes to give each frame no more than about 2 ms of it (begun again if the
// set changes meanwhile), and handed to the writer's thread; once
// the set is as its file again (saved, loaded, undone to the saved step) the
// autosave goes. Never over the set's own file.
//
// The offer: once the menu is there (after the start animation and the
// port lists), the first ended run's autosave, newest first, is offered in
// a panel: "Recover" loads it, keeps the name of the file it belongs to
// ("untitled" for none) and leaves the set modified, so that the next save
// asks where to save it; "Open saved" opens that file instead and "Discard"
// removes the autosave, each then offering the next. A recovery marks its
// autosave as loading first; the mark is lifted once the loaded set has
// drawn a frame (the autosave then becomes this run's own), so that a set
// that ends the program as it loads is set aside at the next start.
//
// Under a session manager, or with a set named on the command line, nothing
// is offered: the manager or the caller chose the set, and the window may be
// hidden. The autosaves are kept for a start without either, and a line on
// the log names each.
//
// States of the offer: none -> offered (panel shown) -> none; recovering
// (loaded, mark held) -> none at the next update.

#include <chrono>
#include <ctime>

#include "AutosaveFolder.h"
#include "AutosaveWriter.h"
#include "PageTheme.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofTime.h"

namespace fs = std::filesystem;

class ofApp::AutosaveSide {
  public:
    AutosaveSide(ofApp& app, bool offering)
        : app_(app), folder_(app.autosaveFolder), offering_(offering) {}

    void start() { folder_.lock(); }

    void poll() {
        if (recovering_) {
            // The recovered set was drawn in the frame before.
            folder_.adopt(*recovering_);
            recovering_.reset();
            onDisk_ = true;
            written_ = {};
        }
        if (!scanned_ && app_.menu) {
            scanned_ = true;
            offers_ = folder_.scan();
            if (!offering_) {
                for (const AutosaveOffer& offer : offers_)
                    ofLogNotice("orvane") << "an autosave of " << nameOf(offer)
                                          << " from a run that ended is kept in " << offer.autosave
                                          << " and not offered "
                                          << (app_.session ? "under a session manager"
                                                           : "with a set named on the command line")
                                          << "; start the program without either to recover it";
                offers_.clear();
            }
            showNextOffer();
        }
        if (panel_) {
            panel_->update();
            return;  // nothing is autosaved while the user decides
        }
        autosaveWhenDue();
    }

    void draw() {
        if (panel_ && app_.viewMode == ViewMode::graph) panel_->draw();
    }

    const ofxDatGui* panel() const { return panel_.get(); }

    void end() {
        panel_.reset();
        // A set recovered in this very frame loaded well.
        if (recovering_) folder_.adopt(*recovering_);
        // The write under way finishes; the autosave then goes with the lock.
        writer_.reset();
        folder_.release();
    }

  private:
    static std::string nameOf(const AutosaveOffer& offer) {
        return offer.setFile.empty() ? std::string("an untitled set")
                                     : "\"" + offer.setFile.filename().string() + "\"";
    }

    void autosaveWhenDue() {
        const double period = app_.autosaveSeconds;
        if (!(period > 0) || !folder_.locked() || !app_.editMark) return;
        const uint64_t now = ofGetElapsedTimeMillis();
        if (!app_.isModified()) {
            // As its file: nothing to recover, and the period starts again.
            if (onDisk_) writer().remove(folder_.autosavePath());
            onDisk_ = false;
            building_.reset();
            lastMs_ = now;
            return;
        }
        const Written current{app_.graph.revision(), app_.editMark->edits()};
        if (!building_) {
            if (double(now - lastMs_) < period * 1000) return;
            lastMs_ = now;
            // A page's change shows as an edit by hand or a move of the
            // revision; with neither, the autosave on disk holds the set.
            if (onDisk_ && current == written_) return;
            building_.emplace();
            building_->from = current;
        } else if (current != building_->from) {
            // Changed while being built: begun again, so that the document
            // is the set of one moment.
            building_.emplace();
            building_->from = current;
        }
        // The modules' entries a few at a time, so that no frame takes the
        // whole document's time; the rest is small.
        const Graph::ModuleList& modules = app_.graph.modules();
        const auto start = std::chrono::steady_clock::now();
        while (building_->next < modules.size()) {
            building_->modules.push_back(app_.moduleDocument(*modules[building_->next++]));
            if (std::chrono::steady_clock::now() - start >= kBuildPerFrame) return;
        }
        fs::path file;
        if (!app_.fileName.empty()) file = fs::path(app_.lastFolder) / app_.fileName;
        writer().write(folder_.autosavePath(),
                       autosaveDocument(app_.setDocument(std::move(building_->modules)), file));
        written_ = building_->from;
        onDisk_ = true;
        building_.reset();
    }

    AutosaveWriter& writer() {
        if (!writer_) writer_ = std::make_unique<AutosaveWriter>();
        return *writer_;
    }

    void showNextOffer() {
        panel_.reset();
        if (offers_.empty()) return;
        const AutosaveOffer& offer = offers_.front();
        const float scale = app_.uiScale;
        panel_ = std::make_unique<ofxDatGui>();
        panel_->addHeader("Recovery", false);
        panel_->addLabel("Autosave of " + nameOf(offer) + writtenAt(offer));
        panel_->addLabel("its program ended before it was saved");
        panel_->addButton("Recover");
        if (!offer.setFile.empty()) panel_->addButton("Open saved");
        panel_->addButton("Discard");
        panel_->setAutoDraw(false);
        panel_->setTheme(PageTheme::shared());
        panel_->setWidth(int(kPanelWidth * scale), 0.3f);
        panel_->setPosition((ofGetWidth() - panel_->getWidth()) / 2,
                            (ofGetHeight() - panel_->getHeight()) / 2);
        panel_->onButtonEvent(this, &AutosaveSide::onButton);
    }

    static std::string writtenAt(const AutosaveOffer& offer) {
        const auto when = std::chrono::file_clock::to_sys(offer.written);
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(when));
        std::tm local{};
        if (!localtime_r(&t, &local)) return "";
        char text[32];
        std::strftime(text, sizeof(text), ", %H:%M", &local);
        return text;
    }

    void onButton(ofxDatGuiButtonEvent e) {
        const std::string label = e.target->getLabel();
        AutosaveOffer offer = offers_.front();
        if (label == "Recover") {
            if (recover(offer)) {
                // One recovered set at a time: the others wait for the next
                // start.
                offers_.clear();
            } else {
                offers_.erase(offers_.begin());
            }
        } else if (label == "Open saved") {
            // A saved file that does not open keeps its autosave offered.
            if (!app_.openSet(offer.setFile.string())) return;
            folder_.discard(offer.run);
            offers_.erase(offers_.begin());
        } else if (label == "Discard") {
            folder_.discard(offer.run);
            offers_.erase(offers_.begin());
            // The offer came before any edit, and the click that answered it
            // edited nothing.
            app_.markSaved();
        } else {
            return;
        }
        showNextOffer();
    }

    bool recover(const AutosaveOffer& offer) {
        AutosaveContent content;
        std::string error;
        if (!readAutosave(offer.autosave, content, error)) {
            ofLogError("orvane") << "the autosave " << offer.autosave
                                 << " does not read: " << error;
            folder_.setAside(offer.run);
            return false;
        }
        if (!folder_.markLoading(offer.run)) return false;
        if (!app_.openSetDocument(content.set, offer.autosave.string())) {
            folder_.setAside(offer.run);
            return false;
        }
        // The name of the file it belongs to, so that a save goes there, and
        // modified: the file on disk does not hold what was recovered.
        app_.fileName = content.file.filename().string();
        app_.lastFolder =
            content.file.empty() ? std::string() : content.file.parent_path().string() + "/";
        app_.followSetFolder();
        app_.editMark->setEdited();
        app_.setTitle(app_.fileName.empty() ? "untitled" : app_.fileName);
        recovering_ = offer.run;
        ofLogNotice("orvane") << "recovered " << nameOf(offer) << " from " << offer.autosave;
        return true;
    }

    static constexpr int kPanelWidth = 420;
    // What a frame gives to building an autosave, besides one module and
    // the document around the modules.
    static constexpr std::chrono::microseconds kBuildPerFrame{2000};
    struct Written {
        uint64_t revision = 0, edits = 0;
        bool operator==(const Written&) const = default;
    };
    // An autosave being built: the modules' entries so far, for the set as
    // it was when begun.
    struct Building {
        ofJson modules = ofJson::array();
        std::size_t next = 0;
        Written from;
    };

    ofApp& app_;
    AutosaveFolder folder_;
    const bool offering_;
    bool scanned_ = false;
    std::vector<AutosaveOffer> offers_;
    std::unique_ptr<ofxDatGui> panel_;
    std::optional<std::string> recovering_;
    // Made with the first autosave: a run that never autosaves starts no
    // thread.
    std::unique_ptr<AutosaveWriter> writer_;
    uint64_t lastMs_ = ofGetElapsedTimeMillis();
    bool onDisk_ = false;
    Written written_;
    std::optional<Building> building_;
};

bool ofApp::isRecoveryOffered() const {
    return recoveryPanel() != nullptr;
}

const ofxDatGui* ofApp::recoveryPanel() const {
    return autosaveSide ? autosaveSide->panel() : nullptr;
}

void ofApp::startAutosave() {
    if (autosaveFolder.empty()) return;
    autosaveSide = std::make_shared<AutosaveSide>(*this, startSet.empty() && !session);
    autosaveSide->start();
}

void ofApp::pollAutosave() {
    if (autosaveSide) autosaveSide->poll();
}

void ofApp::drawRecoveryOffer() {
    if (autosaveSide) autosaveSide->draw();
}

void ofApp::endAutosave() {
    if (!autosaveSide) return;
    autosaveSide->end();
    autosaveSide.reset();
}
