#include "ofSystemUtils.h"

#include <gtk/gtk.h>

#include <filesystem>

#include "ofLog.h"

namespace {

ofFileDialogHook& dialogHook() {
    static ofFileDialogHook hook;
    return hook;
}

bool gtkReady() {
    static bool ready = gtk_init_check(nullptr, nullptr);
    if (!ready) ofLogError("ofSystemUtils") << "couldn't open the file dialog: GTK has no display";
    return ready;
}

// Lets GTK finish closing the dialog before control returns to the loop.
void drainGtkEvents() {
    while (gtk_events_pending())
        gtk_main_iteration();
}

ofFileDialogResult showDialog(const ofFileDialogRequest& request) {
    ofFileDialogResult result;
    if (!gtkReady()) return result;
    bool save = request.kind == ofFileDialogRequest::Save;
    GtkFileChooserAction action = save                      ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : request.folderSelection ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        request.title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
        save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, request.defaultName.c_str());
    } else if (!request.startFolder.empty()) {
        gtk_file_chooser_set_current_folder(chooser, request.startFolder.c_str());
    }
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (char* chosen = gtk_file_chooser_get_filename(chooser)) {
            result.bSuccess = true;
            result.filePath = chosen;
            g_free(chosen);
        }
    }
    gtk_widget_destroy(dialog);
    drainGtkEvents();
    if (result.bSuccess)
        result.fileName = std::filesystem::path(result.filePath).filename().string();
    return result;
}

ofFileDialogResult answer(const ofFileDialogRequest& request) {
    if (dialogHook()) {
        ofFileDialogResult result = dialogHook()(request);
        if (result.bSuccess && result.fileName.empty())
            result.fileName = std::filesystem::path(result.filePath).filename().string();
        return result;
    }
    return showDialog(request);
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

ofFileDialogHook ofSetFileDialogHook(ofFileDialogHook hook) {
    ofFileDialogHook previous = dialogHook();
    dialogHook() = std::move(hook);
    return previous;
}
