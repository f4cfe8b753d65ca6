#pragma once
// What each fuzz target does with one input. The libFuzzer programs under
// fuzz/ call these, and so do the regression tests, which feed every kept
// input under tests/data/fuzz/<target>/ through them in every build.
//
// An entry returns normally for any input; a fault shows as a sanitizer
// report or as a trap where a loader let through data it promises to refuse.

#include <cstddef>
#include <cstdint>
#include <filesystem>

class ofApp;
class RGBPage;

// The bytes as a set file, loaded through the load dialog (answered with
// file, which the entry writes), the graph drawn for one frame, saved as
// text and cleared. A set that loaded is also saved through the save dialog
// beside file, and that file must load again to the same graph. The
// application must be set up in a window.
void fuzzSetFile(ofApp& app, const std::filesystem::path& file, const std::uint8_t* data,
                 std::size_t size);

// The bytes as an autosave in a fresh folder (removed and made anew), read,
// then scanned as an ended run's: what reads is offered with the file it
// names and writes again to the same, what does not is set aside.
void fuzzAutosave(const std::filesystem::path& folder, const std::uint8_t* data, std::size_t size);

// The bytes as Interpolate page data, read and checked.
void fuzzNniPageData(const std::uint8_t* data, std::size_t size);

// The bytes as Gesture page data, read and checked; each gesture taken is
// written again and must read back to the same. The bytes are also loaded
// by a page set up without a window, which must take exactly what the
// reader takes, save it again, and scrub and play its first gestures (with
// a stall among the frames) to finite places.
void fuzzGesturePageData(const std::uint8_t* data, std::size_t size);
// The bytes as Concatenate page data and as a corpus analysis result, read
// and checked, then placed on a map (without drawing), searched around a few
// cursors, cut down, and read as an export result.
void fuzzCbcsPageData(const std::uint8_t* data, std::size_t size);
// The bytes as Draw page data, read and checked against the page's bounds,
// then loaded into the page (set up in a window, kept from input to input):
// refused data leaves it as it was; taken data keeps it within its bounds
// and saves as data that loads again to the same.
void fuzzRgbPageData(RGBPage& page, const std::uint8_t* data, std::size_t size);

// The bytes as an OSC datagram, decoded; each message written again must
// decode to one message with the same address and number of arguments.
void fuzzOscPacket(const std::uint8_t* data, std::size_t size);

// The bytes as Trigger page data, read and checked, then put on a map that
// computes its output, generates between its triggers, takes a placed
// trigger, drifts and arranges them; after each the map's page data must
// save and read back to the same triggers.
void fuzzTriggerPageData(const std::uint8_t* data, std::size_t size);
// The bytes as Noise page data, read and checked; taken data is written
// again and must read back to the same record.
void fuzzNoisePageData(const std::uint8_t* data, std::size_t size);

// The bytes as an HTTP request's target ("/noise/1/control/x?VALUE")
// answered by an OSCQuery namespace of a few leaves: the status is one the
// server gives, a body answered with 200 is a JSON object, and a value set
// goes to a leaf that takes one.
void fuzzOscQueryRequest(const std::uint8_t* data, std::size_t size);
