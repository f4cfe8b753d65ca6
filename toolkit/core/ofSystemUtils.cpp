#include "ofSystemUtils.h"

#include <dlfcn.h>
// For GTK's types and constants only: the library is opened when the first
// dialog is shown, not when the program starts. GTK and what it needs are
// some fifty libraries, whose loading delayed the first frame (by about 8 ms
// on a quiet machine, several times that on a busy one).
#include <gtk/gtk.h>

#include <filesystem>

#include "ofLog.h"

namespace {

ofFileDialogHook& dialogHook() {
    static ofFileDialogHook hook;
    return hook;
}

std::map<std::string, std::string>& lastFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}

// The GTK functions the dialog calls, looked up once in the opened library.
struct Gtk {
    decltype(&gtk_init_check) initCheck = nullptr;
    decltype(&gtk_events_pending) eventsPending = nullptr;
    decltype(&gtk_main_iteration) mainIteration = nullptr;
    decltype(&gtk_file_chooser_dialog_new) dialogNew = nullptr;
    decltype(&gtk_file_chooser_set_do_overwrite_confirmation) setOverwriteConfirmation = nullptr;
    decltype(&gtk_file_chooser_set_current_name) setCurrentName = nullptr;
    decltype(&gtk_file_chooser_set_current_folder) setCurrentFolder = nullptr;
    decltype(&gtk_dialog_run) dialogRun = nullptr;
    decltype(&gtk_file_chooser_get_filename) getFilename = nullptr;
    decltype(&gtk_widget_destroy) widgetDestroy = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&gtk_file_filter_new) filterNew = nullptr;
    decltype(&gtk_file_filter_set_name) filterSetName = nullptr;
    decltype(&gtk_file_filter_add_pattern) filterAddPattern = nullptr;
    decltype(&gtk_file_chooser_add_filter) addFilter = nullptr;
};

template <class Function>
bool lookUp(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library, opened and initialised at the first call; null (logged) when
// it cannot be opened or finds no display.
const Gtk* gtk() {
    static const Gtk* ready = []() -> const Gtk* {
        void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ofLogError("ofSystemUtils") << "couldn't open the file dialog: " << dlerror();
            return nullptr;
        }
        static Gtk functions;
        Gtk& f = functions;
        bool found = lookUp(library, "gtk_init_check", f.initCheck) &&
                     lookUp(library, "gtk_events_pending", f.eventsPending) &&
                     lookUp(library, "gtk_main_iteration", f.mainIteration) &&
                     lookUp(library, "gtk_file_chooser_dialog_new", f.dialogNew) &&
                     lookUp(library, "gtk_file_chooser_set_do_overwrite_confirmation",
                            f.setOverwriteConfirmation) &&
                     lookUp(library, "gtk_file_chooser_set_current_name", f.setCurrentName) &&
                     lookUp(library, "gtk_file_chooser_set_current_folder", f.setCurrentFolder) &&
                     lookUp(library, "gtk_dialog_run", f.dialogRun) &&
                     lookUp(library, "gtk_file_chooser_get_filename", f.getFilename) &&
                     lookUp(library, "gtk_widget_destroy", f.widgetDestroy) &&
                     lookUp(library, "g_free", f.free) &&
                     lookUp(library, "gtk_file_filter_new", f.filterNew) &&
                     lookUp(library, "gtk_file_filter_set_name", f.filterSetName) &&
                     lookUp(library, "gtk_file_filter_add_pattern", f.filterAddPattern) &&
                     lookUp(library, "gtk_file_chooser_add_filter", f.addFilter);
        if (!found) {
            ofLogError("ofSystemUtils") << "couldn't open the file dialog: this GTK lacks a "
                                           "function it needs";
            return nullptr;
        }
        if (!f.initCheck(nullptr, nullptr)) {
            ofLogError("ofSystemUtils") << "couldn't open the file dialog: GTK has no display";
            return nullptr;
        }
        return &functions;
    }();
    return ready;
}

// Lets GTK finish closing the dialog before control returns to the loop.
void drainGtkEvents(const Gtk& g) {
    while (g.eventsPending())
        g.mainIteration();
}

ofFileDialogResult showDialog(const ofFileDialogRequest& request) {
    ofFileDialogResult result;
    const Gtk* g = gtk();
    if (!g) return result;
    bool save = request.kind == ofFileDialogRequest::Save;
    GtkFileChooserAction action = save                      ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : request.folderSelection ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog =
        g->dialogNew(request.title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                     save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    // The dialog is a file chooser and a dialog; GTK's checked casts would
    // call into the library through functions not looked up here.
    auto* chooser = reinterpret_cast<GtkFileChooser*>(dialog);
    if (save) {
        g->setOverwriteConfirmation(chooser, TRUE);
        g->setCurrentName(chooser, request.defaultName.c_str());
    }
    // Without a folder GTK opens on "Recent", where a set is hard to find.
    if (!request.startFolder.empty()) g->setCurrentFolder(chooser, request.startFolder.c_str());
    for (const ofFileDialogFilter& f : request.filters) {
        GtkFileFilter* filter = g->filterNew();
        g->filterSetName(filter, f.name.c_str());
        for (const std::string& pattern : f.patterns)
            g->filterAddPattern(filter, pattern.c_str());
        g->addFilter(chooser, filter);  // the chooser owns it from now on
    }
    if (g->dialogRun(reinterpret_cast<GtkDialog*>(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (char* chosen = g->getFilename(chooser)) {
            result.bSuccess = true;
            result.filePath = chosen;
            g->free(chosen);
        }
    }
    g->widgetDestroy(dialog);
    drainGtkEvents(*g);
    if (result.bSuccess)
        result.fileName = std::filesystem::path(result.filePath).filename().string();
    return result;
}

// The folder a chosen path stands for: itself when a folder was chosen,
// else the folder it is in.
std::string folderOf(const ofFileDialogRequest& request, const std::string& chosen) {
    if (request.folderSelection) return chosen;
    return std::filesystem::path(chosen).parent_path().string();
}

ofFileDialogResult answer(ofFileDialogRequest request) {
    if (request.startFolder.empty() && !request.purpose.empty()) {
        auto last = lastFolders().find(request.purpose);
        if (last != lastFolders().end()) request.startFolder = last->second;
    }
    ofFileDialogResult result;
    if (dialogHook()) {
        result = dialogHook()(request);
        if (result.bSuccess && result.fileName.empty())
            result.fileName = std::filesystem::path(result.filePath).filename().string();
    } else {
        result = showDialog(request);
    }
    if (result.bSuccess && !request.purpose.empty() && !result.filePath.empty()) {
        const std::string folder = folderOf(request, result.filePath);
        if (!folder.empty()) lastFolders()[request.purpose] = folder;
    }
    return result;
}

}  // namespace

ofFileDialogResult ofSystemSaveDialog(const std::string& defaultName, const std::string& message) {
    ofFileDialogRequest request;
    request.kind = ofFileDialogRequest::Save;
    request.title = message;
    request.defaultName = defaultName;
    return answer(request);
}

ofFileDialogResult ofSystemLoadDialog(const std::string& windowTitle, bool folderSelection,
                                      const std::string& defaultPath) {
    ofFileDialogRequest request;
    request.kind = ofFileDialogRequest::Load;
    request.title = windowTitle;
    request.folderSelection = folderSelection;
    request.startFolder = defaultPath;
    return answer(request);
}

ofFileDialogResult ofSystemFileDialog(const ofFileDialogRequest& request) {
    return answer(request);
}

std::map<std::string, std::string> ofGetFileDialogFolders() {
    return lastFolders();
}

void ofSetFileDialogFolders(std::map<std::string, std::string> folders) {
    lastFolders() = std::move(folders);
}

ofFileDialogHook ofSetFileDialogHook(ofFileDialogHook hook) {
    ofFileDialogHook previous = dialogHook();
    dialogHook() = std::move(hook);
    return previous;
}
