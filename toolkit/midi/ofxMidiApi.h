#pragma once
// Which MIDI system the inputs and outputs use. By default it is chosen once,
// at the first port list read or port opened (so on the thread that does
// that, never again on the frame loop): JACK when a server answers, else the
// ALSA sequencer where the machine has one (/dev/snd/seq), else none. With
// JACK forced, no server running means no ports (logged), as with none.

#include <chrono>

enum ofxMidiApi {
    MIDI_API_DEFAULT,  // the choice above
    MIDI_API_NONE,
    MIDI_API_ALSA,
    MIDI_API_JACK,
};

// Forces a system for everything opened or listed from now on (tests);
// MIDI_API_DEFAULT returns to the choice above.
void ofxMidiSetApi(ofxMidiApi api);
// The system the next list or open will use: never MIDI_API_DEFAULT.
ofxMidiApi ofxMidiGetApi();
const char* ofxMidiGetApiName(ofxMidiApi api);

// The choice itself: the system asked for by option when not
// MIDI_API_DEFAULT, else the one of setting when not MIDI_API_DEFAULT, else
// JACK when a server runs, else ALSA when the sequencer is there, else
// none.
ofxMidiApi ofxMidiChooseApi(ofxMidiApi option, ofxMidiApi setting, bool jackRunning,
                            bool alsaPresent);

// Where a port opened or closed in the background stands (see
// ofxMidiIn::openPortInBackground).
enum class ofxMidiPortState {
    closed,   // no port: never opened, closed, or its opening failed
    opening,  // an opening asked for has not finished yet
    open,
};

// Waits until every opening and closing asked for in the background so far
// has finished, up to limit (a program's end: no port left half open);
// whether they have.
bool ofxMidiWaitForPorts(std::chrono::milliseconds limit);
