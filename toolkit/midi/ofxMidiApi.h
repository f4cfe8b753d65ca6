#pragma once
// Which MIDI system the inputs and outputs use. By default it is chosen each
// time a port list is read or a port opened: the ALSA sequencer where the
// machine has one (/dev/snd/seq), else JACK, else none. With JACK, no server
// running means no ports (logged), as with none.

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
