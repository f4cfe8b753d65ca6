#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FileText.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "ofJson.h"

namespace {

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
    doc["in"] = nullptr;
    doc["center x"] = 0.5;
    doc["Alpha"] = ofJson::object();
    doc["empty"] = ofJson::array();

    std::string golden = readFile(std::filesystem::path(ORVANE_TEST_DATA) / "json/pretty.json");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ofJsonToPrettyText(doc), golden);

    TempFolder dir;
    ASSERT_TRUE(ofSavePrettyJson(dir / "out.json", doc));
    EXPECT_EQ(readFile(dir / "out.json"), golden);
}

TEST(JsonWriter, SavedTextLoadsBackAndSavesAgainUnchanged) {
    TempFolder dir;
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
    EXPECT_FALSE(ofSavePrettyJson(dir / "no-such-folder/set.vrk", ofJson{{"a", 1}}));
    EXPECT_FALSE(log.lines().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(JsonWriter, InvalidUtf8InAStringIsReplacedNotThrown) {
    ofJson doc = {{"name", std::string("bad \xff byte")}};
    std::string text;
    EXPECT_NO_THROW(text = ofJsonToPrettyText(doc));
    EXPECT_NE(text.find("bad "), std::string::npos);
}

TEST(JsonLoader, AMissingFileLogsAndYieldsNull) {
    TempFolder dir;
    LogCapture log;
    auto path = (dir / "missing.json").string();
    EXPECT_TRUE(ofLoadJson(path).is_null());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Error loading json from " + path + ": file doesn't exist");
}

TEST(JsonLoader, MalformedTextLogsAndYieldsNull) {
    TempFolder dir;
    const char* bad[] = {"", "{", "[1, 2", "{\"a\": }", "nul", "\xff\xfe"};
    for (const char* text : bad) {
        writeFile(dir / "bad.json", text);
        LogCapture log;
        EXPECT_TRUE(ofLoadJson(dir / "bad.json").is_null()) << "text: " << text;
        EXPECT_TRUE(log.contains("Error loading json from ")) << "text: " << text;
    }
}
