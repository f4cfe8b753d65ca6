/*
 * Tests the JSON helpers: pretty text checked against a golden file, save and load round trips,
 * failure logging, bounded reads that refuse a document with a stated reason, and the compact
 * writer that appends numbers and strings and splices already-dumped pieces into marker places.
 * Each test that touches files works in its own TempFolder. LogCapture collects the log lines a
 * call emits, so a test can check the exact error text or check that none was written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "FileText.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "ofJson.h"
#include "ofJsonText.h"

namespace {

// Writes the text byte for byte (binary, no newline translation) and replaces any earlier file, so
// the loader tests can feed hand-made, often malformed, contents.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(JsonWriter, PrettyTextMatchesTheGoldenFileByteForByte) {
    ofJson doc;
    doc["VRK_Version"] = 2;
    doc["Modules"] = ofJson::array({{{"name", "interpolate/1"}, {"x", 0.25}}});
    doc["label"] =
        "Stra\xc3\x9f"
        "e \xe2\x86\x92 5";
    // A null, an empty object and an empty array are included so the golden file also fixes how
    // empty values are printed.
    doc["in"] = nullptr;
    // The keys mix capitals, lower case and a space, so the golden file also fixes their order and
    // quoting.
    doc["center x"] = 0.5;
    doc["Alpha"] = ofJson::object();
    doc["empty"] = ofJson::array();

    std::string golden = readFile(std::filesystem::path(ORVANE_TEST_DATA) / "json/pretty.json");
    // Without this guard, an unreadable golden file and an empty output would compare equal and
    // the test would prove nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ofJsonToPrettyText(doc), golden);

    TempFolder dir;
    // The saved file must hold exactly the pretty text, with nothing added or dropped on the way
    // to disk.
    ASSERT_TRUE(ofSavePrettyJson(dir / "out.json", doc));
    EXPECT_EQ(readFile(dir / "out.json"), golden);
}

TEST(JsonWriter, SavedTextLoadsBackAndSavesAgainUnchanged) {
    TempFolder dir;
    // Saving, loading and saving again must give identical bytes, so a loaded document writes out
    // the same as the one it came from.
    ofJson doc = {{"b", {1, 2.5, "x"}}, {"a", {{"nested", true}}}};
    ASSERT_TRUE(ofSavePrettyJson(dir / "one.json", doc));
    ofJson loaded = ofLoadJson(dir / "one.json");
    EXPECT_EQ(loaded, doc);
    ASSERT_TRUE(ofSavePrettyJson(dir / "two.json", loaded));
    EXPECT_EQ(readFile(dir / "one.json"), readFile(dir / "two.json"));
}

TEST(JsonWriter, AFailedSaveReportsFalseAndKeepsNothingHalfWritten) {
    TempFolder dir;
    LogCapture log;
    // The parent folder does not exist, so the save must fail with a logged line and leave the
    // temporary folder with no files at all.
    EXPECT_FALSE(ofSavePrettyJson(dir / "no-such-folder/set.vrk", ofJson{{"a", 1}}));
    EXPECT_FALSE(log.lines().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(JsonWriter, InvalidUtf8InAStringIsReplacedNotThrown) {
    ofJson doc = {{"name", std::string("bad \xff byte")}};
    std::string text;
    // Unlike ofJsonAppendString further down, the pretty writer does not throw on a bad byte, and
    // the valid text around it survives.
    EXPECT_NO_THROW(text = ofJsonToPrettyText(doc));
    EXPECT_NE(text.find("bad "), std::string::npos);
}

TEST(JsonLoader, AMissingFileLogsAndYieldsNull) {
    TempFolder dir;
    LogCapture log;
    // Taken as a string first, because the expected log line embeds the path exactly as written.
    auto path = (dir / "missing.json").string();
    EXPECT_TRUE(ofLoadJson(path).is_null());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Error loading json from " + path + ": file doesn't exist");
}

TEST(JsonLoader, MalformedTextLogsAndYieldsNull) {
    TempFolder dir;
    // One case each: an empty file, an unclosed object, an unclosed array, a key with no value, a
    // cut-off literal, and two raw bytes that are not text.
    const char* bad[] = {"", "{", "[1, 2", "{\"a\": }", "nul", "\xff\xfe"};
    for (const char* text : bad) {
        writeFile(dir / "bad.json", text);
        // Made inside the loop so each case's log is checked on its own.
        LogCapture log;
        EXPECT_TRUE(ofLoadJson(dir / "bad.json").is_null()) << "text: " << text;
        EXPECT_TRUE(log.contains("Error loading json from ")) << "text: " << text;
    }
}

TEST(JsonLoader, ABoundedReadRefusesAFileBeyondAnyBoundAndSaysWhy) {
    // 18 bytes, 6 values (two arrays, an object and three scalars), 2 deep.
    const std::string text = R"([[1,2],{"a":null}])";
    struct Case {
        const char* what;
        ofJsonBounds bounds;
        const char* reason;  // null: read
    };
    // The first case shows that every bound is inclusive: 18 bytes, 6 values and 2 levels read
    // exactly. Each later case lowers one bound by one, so the field order is bytes, values,
    // depth.
    const Case cases[] = {
        {"at every bound", {18, 6, 2}, nullptr},
        {"a byte over the size", {17, 6, 2}, "file is larger than 17 bytes"},
        {"a value over the count", {18, 5, 2}, "it holds more than 5 values"},
        {"a level over the depth", {18, 6, 1}, "it nests deeper than 1 levels"},
    };
    TempFolder dir;
    writeFile(dir / "doc.json", text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // On failure the same reason fills read.error and ends the single logged line, after the
        // prefix "Error loading json from <path>: ".
        ofJsonReadResult read = ofReadJson(dir / "doc.json", c.bounds);
        if (!c.reason) {
            EXPECT_TRUE(read.ok()) << read.error;
            EXPECT_EQ(read.document, ofJson::parse(text));
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.error, c.reason);
        EXPECT_TRUE(read.document.is_null()) << "nothing of a refused document is kept";
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0],
                  "Error loading json from " + (dir / "doc.json").string() + ": " + c.reason);
    }
}

// The text is held without a terminator: the parser must stop at the file's
// last byte, whether a value ends there or is cut off by it (the address
// sanitizer build sees a read past it).
TEST(JsonLoader, ABoundedReadStopsAtTheFilesLastByte) {
    struct Case {
        const char* text;
        bool reads;
    };
    // The readable texts each end on a value's last byte. The refused ones are cut off inside a
    // literal, an exponent, a string and an array, and the empty file has no value at all.
    const Case cases[] = {
        {"", false},    {"1", true},    {"-0.5e1", true}, {"[1,2]", true}, {"\"ab\"", true},
        {"tru", false}, {"12e", false}, {"\"ab", false},  {"[1,", false},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(dir / "doc.json", c.text);
        LogCapture log;
        ofJsonReadResult read = ofReadJson(dir / "doc.json", ofJsonBounds{});
        EXPECT_EQ(read.ok(), c.reads) << read.error;
        // A successful read must equal what the library's own parser makes of the same text.
        if (c.reads)
            EXPECT_EQ(read.document, ofJson::parse(c.text));
        else
            EXPECT_TRUE(read.document.is_null());
    }
}

TEST(JsonLoader, ABoundedReadGivesTheParserLineAndColumnAndTheMissingFile) {
    TempFolder dir;
    writeFile(dir / "cut.json", "{\"a\": [1,\n 2");
    ofJsonReadResult cut = ofReadJson(dir / "cut.json", ofJsonBounds{});
    EXPECT_FALSE(cut.ok());
    EXPECT_NE(cut.error.find("line 2, column 3"), std::string::npos) << cut.error;
    EXPECT_TRUE(cut.document.is_null());
    ofJsonReadResult missing = ofReadJson(dir / "none.json", ofJsonBounds{});
    // A missing file gets this reason with no parser position.
    EXPECT_EQ(missing.error, "file doesn't exist");
}

// --- Compact text written in pieces -------------------------------------

TEST(JsonText, NumbersAndStringsAreWrittenAsDumpWritesThem) {
    // The list covers negative zero, 1e300, the smallest subnormal double, a float third widened
    // to double, NaN and both infinities. Each must come out exactly as dump writes it, non-finite
    // values included.
    const double numbers[] = {0.0,   -0.0,     0.1,       1.0,      -2.5,
                              1e300, 4.9e-324, 123456789, 1.0f / 3, 0.30000001,
                              -1e-7, 65536.0,  NAN,       INFINITY, -INFINITY};
    for (double d : numbers) {
        SCOPED_TRACE(d);
        std::string text;
        ofJsonAppendNumber(text, d);
        EXPECT_EQ(text, ofJson(d).dump());
    }
    // The list covers the escapes dump applies to quotes, backslashes, tabs, newlines and control
    // bytes, plus byte 0x7f and multi-byte characters.
    const std::string strings[] = {
        "",         "plain words", "a \"quote\"", "back\\slash",   "tab\tnew\n",
        "\x01\x1f", "\x7f",        "caf\xc3\xa9", "\xe2\x82\xac 5"};
    for (const std::string& s : strings) {
        SCOPED_TRACE(s);
        std::string text;
        ofJsonAppendString(text, s);
        EXPECT_EQ(text, ofJson(s).dump());
    }
    // Not UTF-8: refused as dump refuses it.
    std::string text;
    // Unlike the pretty writer, the compact append throws type_error on a bad byte, just as dump
    // does.
    EXPECT_THROW(ofJsonAppendString(text, "bad \xff byte"), ofJson::type_error);
}

TEST(JsonText, PiecesTakeTheirMarkersPlacesAndAStrayMarkerFallsBack) {
    const ofJson units = {{{"name", "a"}, {"x", 0.5}}, {{"name", "b"}, {"x", -1.0}}};
    const ofJson data = {{"active", true}, {"list", {1, 2, 3}}};
    // Each ofJsonPieceMarker(i) holds the place where pieces[i] goes. The pieces are
    // already-dumped text and are spliced in as given, so the result must match dumping the
    // document with the real values put in place.
    ofJson marked = {{"Modules",
                      {{{"data", ofJsonPieceMarker(0)}, {"id", 1}},
                       {{"data", ofJsonPieceMarker(1)}, {"id", 2}}}},
                     {"VRK_Version", 2}};
    ofJson whole = marked;
    whole["Modules"][0]["data"] = units;
    whole["Modules"][1]["data"] = data;
    EXPECT_EQ(ofJsonDumpWithPieces(marked, {units.dump(), data.dump()}), whole.dump());

    struct Case {
        const char* what;
        ofJson document;
        std::size_t pieces;
    };
    // Each refused document breaks one rule: each piece needs its marker, the markers must come in
    // index order, and each may appear only once. A string that begins with a marker's text is
    // also refused, even with words after it. In every such case the result tests false.
    const Case refused[] = {
        {"a marker missing", {{"a", ofJsonPieceMarker(0)}}, 2},
        {"markers out of order", {{"a", ofJsonPieceMarker(1)}, {"b", ofJsonPieceMarker(0)}}, 2},
        {"a marker twice", {{"a", ofJsonPieceMarker(0)}, {"b", ofJsonPieceMarker(0)}}, 1},
        {"a text of the document's own like a marker",
         {{"a", ofJsonPieceMarker(0)}, {"b", ofJsonPieceMarker(7) + " of a name"}},
         1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Every piece is "1". The counts make piece 1 unmarked in the first case, and leave a
        // single piece in the last two cases.
        EXPECT_FALSE(ofJsonDumpWithPieces(c.document, std::vector<std::string>(c.pieces, "1")));
    }
}
