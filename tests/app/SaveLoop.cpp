// Saves two set documents over one set file in turn, as the program saves a
// set, until it is killed: "app_save_loop <set file> <first> <second>". It
// writes one byte to its standard output once both documents are read and
// the saving starts.

#include <unistd.h>

#include "ofApp.h"
#include "ofJson.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const ofJson documents[2] = {ofLoadJson(argv[2]), ofLoadJson(argv[3])};
    if (documents[0].is_null() || documents[1].is_null()) return 2;
    if (::write(STDOUT_FILENO, "s", 1) != 1) return 2;
    for (int i = 0;; i ^= 1)
        if (!ofApp::writeSetFile(argv[1], documents[i])) return 1;
}
