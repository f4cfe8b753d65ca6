#include <gtest/gtest.h>

#include <fstream>

#include "LogCapture.h"
#include "TempFolder.h"
#include "ofJsonTable.h"

namespace {

// The arrays at "rows" in the root object and at "deep/0/rows" go into tables.
bool rowsRule(std::span<const ofJsonPlace> path) {
    auto key = [&](std::size_t i, const char* k) { return path[i].key && *path[i].key == k; };
    if (path.size() == 1) return key(0, "rows");
    return path.size() == 3 && key(0, "deep") && !path[1].key && path[1].index == 0 &&
           key(2, "rows");
}

struct Tabled {
    ofJsonReadResult read;
    ofJsonTables tables;
};

Tabled parseTabled(const std::string& text, const ofJsonBounds& bounds = {}) {
    Tabled out;
    out.read =
        ofParseJsonWithTables(text.data(), text.data() + text.size(), bounds, rowsRule, out.tables);
    return out;
}

}  // namespace

// The tables and the document together must be the document read whole,
// whatever the arrays hold: only flat objects stay in a table, anything else
// is put back where it stood, and a member given twice keeps its last value.
TEST(JsonTables, ADocumentReadWithTablesIsTheDocumentReadWholeOnceTheyArePutBack) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> tabled;  // the pointers left as tables
    };
    const Case cases[] = {
        {"flat records of every kind of value",
         R"({"rows": [{"a": 1, "b": -2, "c": 0.5, "d": "x\"y", "e": true, "f": null,
                       "g": 18446744073709551615}], "n": 1})",
         {"/rows"}},
        {"records with members missing and in other orders",
         R"({"rows": [{"a": 1, "b": 2}, {"b": 3}, {}, {"c": 4, "a": 5}]})",
         {"/rows"}},
        {"an empty list", R"({"rows": []})", {"/rows"}},
        {"a list one level down",
         R"({"deep": [{"rows": [{"a": 1}]}, {"rows": [{"a": 2}]}]})",
         {"/deep/0/rows"}},
        {"a member given twice in a record",
         R"({"rows": [{"a": 1, "a": "two"}, {"a": 3}]})",
         {"/rows"}},
        {"a first element that is no object", R"({"rows": [1, {"a": 1}]})", {}},
        {"a later element that is no object",
         R"({"rows": [{"a": 1}, {"b": 2}, [3], {"a": 4}]})",
         {}},
        {"a record holding an object",
         R"({"rows": [{"a": 1}, {"b": 2, "c": {"d": [1, {"e": 2}]}, "f": 3}, {"a": 4}]})",
         {}},
        {"a record holding an array as its first member", R"({"rows": [{"a": [1]}]})", {}},
        {"a put back list followed by a tabled one",
         R"({"deep": [{"rows": [{"a": {}}]}], "rows": [{"b": 1}]})",
         {"/rows"}},
        {"a tabled list given again as a number", R"({"rows": [{"a": 1}], "rows": 5})", {}},
        {"a tabled list given again", R"({"rows": [{"a": 1}], "rows": [{"a": 2}]})", {"/rows"}},
        {"a tabled list under a member given again",
         R"({"deep": [{"rows": [{"a": 1}]}], "deep": 1})",
         {}},
        {"a list elsewhere", R"({"other": [{"a": 1}], "rows": 2})", {}},
        {"a document that is a list", R"([{"rows": [{"a": 1}]}])", {}},
        {"white space inside strings and names, and escapes",
         "{\n    \"rows\": [\n        {\"a  b\": \"x    y\", \"c\": \"\\\\\"}, {\"d\": \"\\\"   "
         "\\\"\"}\n    ],"
         "\r\n\t \"e   \": \"  \\\"  \"\n}",
         {"/rows"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tabled t = parseTabled(c.text);
        ASSERT_TRUE(t.read.ok()) << t.read.error;
        std::vector<std::string> pointers;
        for (const auto& [pointer, table] : t.tables)
            pointers.push_back(pointer);
        EXPECT_EQ(pointers, c.tabled);
        for (const std::string& pointer : pointers)
            EXPECT_EQ(t.read.document[ofJson::json_pointer(pointer)], ofJson::array())
                << "a tabled list leaves an empty one in the document";
        ofRestoreJsonTables(t.read.document, t.tables);
        EXPECT_TRUE(t.tables.empty());
        EXPECT_EQ(t.read.document, ofJson::parse(c.text));
        EXPECT_EQ(t.read.document.dump(), ofJson::parse(c.text).dump())
            << "numbers keep their kinds";
    }
}

TEST(JsonTables, ATableGivesEachRecordsMembersByColumn) {
    Tabled t = parseTabled(R"({"rows": [{"x": 1.5, "name": "a"}, {"name": "b"}, {"x": 2}]})");
    ASSERT_TRUE(t.read.ok());
    ofJsonTable& table = t.tables.at("/rows");
    EXPECT_EQ(table.rows(), 3u);
    EXPECT_EQ(table.columnNames(), (std::vector<std::string>{"x", "name"}));
    const int x = table.column("x"), name = table.column("name");
    EXPECT_EQ(table.column("y"), -1);
    ASSERT_NE(table.cell(x, 0), nullptr);
    EXPECT_DOUBLE_EQ(table.cell(x, 0)->number(), 1.5);
    EXPECT_EQ(table.cell(x, 1), nullptr) << "a missing member";
    EXPECT_DOUBLE_EQ(table.cell(x, 2)->number(), 2.0);
    EXPECT_EQ(table.text(*table.cell(name, 1)), "b");
    EXPECT_EQ(table.cell(name, 2), nullptr) << "past the last record that set it";
    EXPECT_EQ(table.cell(-1, 0), nullptr);
}

// Every value counts toward the bounds whether it goes to a table or to the
// document, and a refused or malformed text gives the reasons a read of the
// document alone gives, with nothing kept.
TEST(JsonTables, BoundsAndParseErrorsAreThoseOfTheDocumentReadWhole) {
    // 8 values: the root, the list, two records, four numbers; 3 deep.
    const std::string text = R"({"rows": [{"a": 1, "b": 2}, {"a": 3, "b": 4}]})";
    struct Case {
        const char* what;
        std::string text;
        ofJsonBounds bounds;
    };
    const Case cases[] = {
        {"at every bound", text, {1000, 8, 3}},
        {"a value over the count", text, {1000, 7, 3}},
        {"a level over the depth", text, {1000, 8, 2}},
        {"a record cut off", R"({"rows": [{"a": 1, "b")", {}},
        {"a bad number in a record", "{\"rows\": [{\"a\": 1},\n {\"a\": 1x}]}", {}},
        {"text after the document", R"({"rows": []} 1)", {}},
        {"a list put back, then cut off", R"({"rows": [{"a": [1, )", {}},
        {"an error after long indentation",
         "{\n    \"rows\": [\n        {\"a\": 1},\n        {\"a\": -}]}",
         {}},
        {"two numbers with white space between", R"({"rows": [{"a": 1    2}]})", {}},
        {"a word broken by white space", "{\"rows\": [{\"a\": tr\n  ue}]}", {}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "doc.json", std::ios::binary) << c.text;
        LogCapture log;
        const ofJsonReadResult whole = ofReadJson(dir / "doc.json", c.bounds);
        ofJsonTables tables;
        const ofJsonReadResult tabled =
            ofReadJsonWithTables(dir / "doc.json", c.bounds, rowsRule, tables);
        EXPECT_EQ(tabled.ok(), whole.ok());
        EXPECT_EQ(tabled.error, whole.error);
        if (!whole.ok()) {
            EXPECT_TRUE(tabled.document.is_null());
            EXPECT_TRUE(tables.empty()) << "nothing of a refused document is kept";
            ASSERT_EQ(log.lines().size(), 2u);
            EXPECT_EQ(log.lines()[1], log.lines()[0]);
        }
    }
}
