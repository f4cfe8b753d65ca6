// A saver to be killed at any moment: "app_save_loop <set file> <first>
// <second>" reads the two set documents, then for each byte on its standard
// input starts a child that saves them over the set file in turn, as the
// program saves a set, until it is killed. It writes the child's process id
// (a line) once the child runs, and "done" (a line) once it has ended. Made
// by fork from this one small process, a child starts in far less time
// than a program would.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "ofApp.h"
#include "ofJson.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const ofJson documents[2] = {ofLoadJson(argv[2]), ofLoadJson(argv[3])};
    if (documents[0].is_null() || documents[1].is_null()) return 2;
    char request = 0;
    while (::read(STDIN_FILENO, &request, 1) == 1) {
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            for (int i = 0;; i ^= 1)
                if (!ofApp::writeSetFile(argv[1], documents[i])) _exit(1);
        }
        std::printf("%d\n", int(child));
        std::fflush(stdout);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 0;
}
