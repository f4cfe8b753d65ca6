#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "LogCapture.h"
#include "TempFolder.h"
#include "ofJsonQuickParse.h"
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

Tabled parseTabled(const std::string& text, const ofJsonBounds& bounds = {},
                   ofJsonTextReader reader = ofJsonTextReader::quick) {
    Tabled out;
    out.read = ofParseJsonWithTables(text.data(), text.data() + text.size(), bounds, rowsRule,
                                     out.tables, reader);
    return out;
}

// The pointers of the tables and each table as a document.
std::map<std::string, std::string> tablesAsText(const ofJsonTables& tables) {
    std::map<std::string, std::string> out;
    for (const auto& [pointer, table] : tables)
        out[pointer] = table.toJson().dump();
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

namespace {

// The document the library's own parser reads from the text, or its reason.
ofJsonReadResult libraryRead(const std::string& text) {
    ofJsonReadResult out;
    try {
        out.document = ofJson::parse(text);
    } catch (const std::exception& e) {
        out.error = ofJsonErrorText(e);
    }
    return out;
}

// The text read with tables from memory and from a file a piece at a time
// must be what the library reads: the same document, numbers of the same
// kinds and values, or a refusal with the library's reason.
void expectReadAsTheLibraryReads(const std::string& text, const std::filesystem::path& file) {
    const ofJsonReadResult library = libraryRead(text);
    Tabled memory = parseTabled(text);
    ofJsonTables fromFileTables;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    LogCapture log;
    ofJsonReadResult fromFile = ofReadJsonWithTables(file, {}, rowsRule, fromFileTables);
    ASSERT_EQ(memory.read.ok(), library.ok()) << memory.read.error;
    ASSERT_EQ(fromFile.ok(), library.ok()) << fromFile.error;
    if (!library.ok()) {
        EXPECT_EQ(memory.read.error, library.error);
        EXPECT_EQ(fromFile.error, library.error);
        EXPECT_TRUE(memory.tables.empty());
        EXPECT_TRUE(fromFileTables.empty());
        return;
    }
    // The same tables as the library's parser gives them, and the same
    // document beside them.
    Tabled byLibrary = parseTabled(text, {}, ofJsonTextReader::library);
    EXPECT_EQ(tablesAsText(memory.tables), tablesAsText(byLibrary.tables));
    EXPECT_EQ(tablesAsText(fromFileTables), tablesAsText(byLibrary.tables));
    EXPECT_EQ(memory.read.document.dump(), byLibrary.read.document.dump());
    ofRestoreJsonTables(memory.read.document, memory.tables);
    ofRestoreJsonTables(fromFile.document, fromFileTables);
    // The dump tells an integer from a double and every double from every
    // other (it is the shortest text that reads back as that double).
    EXPECT_EQ(memory.read.document.dump(), library.document.dump());
    EXPECT_EQ(fromFile.document.dump(), library.document.dump());
}

}  // namespace

// The reader takes the texts the library's parser reads, to the same values,
// and refuses what it refuses with its reason: every form of number and
// string, white space, the byte order mark, and what is no JSON.
TEST(JsonTables, EveryTextReadsAsTheLibraryReadsIt) {
    const char* texts[] = {
        // Numbers: integers up to and past 64 bits, either sign, and doubles
        // near the ends of their range.
        "0",
        "-0",
        "7",
        "-7",
        "123456789012345678",
        "-123456789012345678",
        "1234567890123456789",
        "-1234567890123456789",
        "9223372036854775807",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "99999999999999999999",
        "-0.0",
        "0.5",
        "1e5",
        "1E+5",
        "1e-5",
        "2.5E-3",
        "0.1",
        "0.30000000000000004",
        "1.7976931348623157e308",
        "1e308",
        "1e309",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.2250738585072011e-308",
        "2.2250738585072014e-308",
        "123456789012345678901234567890.123456789",
        "0.000000000000000000000000000000000000000000000000000000000000000001",
        "1.00000000000000011102230246251565404236316680908203125",
        "[1,2.0,-3,4e0]",
        // Numbers that are not JSON.
        "01",
        "-",
        "+1",
        "1.",
        ".5",
        "1e",
        "1e+",
        "0x10",
        "1.5.5",
        "--1",
        "Infinity",
        "NaN",
        // Strings: escapes, code points written and escaped, and what a
        // string may not hold.
        R"("")",
        R"("plain")",
        R"("\" \\ \/ \b \f \n \r \t")",
        R"("\u0041\u00e9\u20ac")",
        R"("\u0000")",
        R"("\ud83d\ude00")",
        R"("\uD83D\uDE00")",
        "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        "\"\xEF\xBF\xBF \xED\x9F\xBF \xF4\x8F\xBF\xBF \xE0\xA0\x80 \xF0\x90\x80\x80\"",
        R"("\ud83d")",
        R"("\ude00")",
        R"("\ud83d\u0041")",
        R"("\ud83dx")",
        R"("\u12")",
        R"("\u12G4")",
        R"("\x")",
        "\"\xC0\x80\"",
        "\"\xC2\"",
        "\"\xE0\x80\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF0\x80\x80\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xFF\"",
        "\"\x80\"",
        "\"a\nb\"",
        "\"a\tb\"",
        "\"a\x1f\"",
        "\"a\x7f\"",
        "\"open",
        // The byte order mark, whole and broken; white space; words.
        "\xEF\xBB\xBF{\"a\": 1}",
        "\xEF\xBB{}",
        "\xEF{}",
        "",
        "   ",
        " \t\r\n[ ] \n",
        "true",
        "false",
        "null",
        "tru",
        "nul",
        "True",
        "[true,false,null]",
        "[truex]",
        // Arrays and objects, good and bad.
        "[]",
        "{}",
        "[[],{}]",
        R"({"a":{"b":[1,{"c":null}]}})",
        R"({"":0})",
        "[1,]",
        "[,1]",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({a:1})",
        R"({"a":1 "b":2})",
        "[1 2]",
        "[",
        "]",
        "{",
        R"({"a":})",
        "[1]]",
        "[1] [2]",
        "{}x",
        // Set file shaped: records in a tabled list.
        R"({"rows": [{"name": "a\u00e9", "x": 0.25, "n": 18446744073709551616}, {"y": -1e-7}]})",
    };
    // What the quick reader leaves to the library, which the read above
    // then takes there: the byte order mark, integers past 64 bits, and
    // numbers past a double's range or of 64 characters or more.
    const std::set<std::string> leftToTheLibrary = {
        "-9223372036854775809",
        "18446744073709551616",
        "99999999999999999999",
        "1e309",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.2250738585072011e-308",
        "0.000000000000000000000000000000000000000000000000000000000000000001",
        "\xEF\xBB\xBF{\"a\": 1}",
        R"({"rows": [{"name": "a\u00e9", "x": 0.25, "n": 18446744073709551616}, {"y": -1e-7}]})",
    };
    TempFolder dir;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        expectReadAsTheLibraryReads(text, dir / "doc.json");
        ofJson quick;
        nlohmann::detail::json_sax_dom_parser<ofJson> dom(quick, false);
        const std::string all = text;
        ofJsonPieces pieces(all.data(), all.data() + all.size());
        if (libraryRead(text).ok() && !leftToTheLibrary.count(text))
            EXPECT_TRUE(ofJsonQuickParse(pieces, dom)) << "read by the quick reader";
    }
    {
        SCOPED_TRACE("a text holding a zero byte");
        expectReadAsTheLibraryReads(std::string("[1,\0,2]", 7), dir / "doc.json");
    }
    {
        // Compared through the documents' text, which the library writes
        // with a call per level: deep, but not so deep that a sanitizer
        // build's larger frames overrun the stack.
        SCOPED_TRACE("arrays nested 1,000 deep");
        expectReadAsTheLibraryReads(std::string(1000, '[') + std::string(1000, ']'),
                                    dir / "doc.json");
    }
    {
        // The quick reader follows nesting on a stack of its own: no depth
        // costs it a call per level.
        SCOPED_TRACE("arrays nested 100,000 deep");
        const std::string all = std::string(100000, '[') + std::string(100000, ']');
        ofJson quick;
        nlohmann::detail::json_sax_dom_parser<ofJson> dom(quick, false);
        ofJsonPieces pieces(all.data(), all.data() + all.size());
        EXPECT_TRUE(ofJsonQuickParse(pieces, dom));
    }
}

// Numbers as a writer of any kind could put them, each the double or
// integer the library makes of it.
TEST(JsonTables, RandomNumbersReadAsTheLibraryReadsThem) {
    std::mt19937_64 random(7);
    std::ostringstream text;
    text << "{\"rows\": [";
    for (int i = 0; i < 20000; ++i) {
        if (i) text << ",";
        text << "{\"v\": ";
        switch (i % 5) {
            case 0: {
                const double bits = std::bit_cast<double>(random());
                text << (std::isfinite(bits) ? bits : 1.0);
                break;
            }
            case 1:
                text << std::uniform_real_distribution<double>(-1, 1)(random);
                break;
            case 2:
                text.precision(int(random() % 25) + 1);
                text << std::uniform_real_distribution<double>(-1e6, 1e6)(random);
                break;
            case 3:
                text << std::int64_t(random()) / std::int64_t(random() % 1000000 + 1);
                break;
            default:
                text << random() % 10 << "." << random() << "e" << int(random() % 700) - 350;
                break;
        }
        text << "}";
    }
    text << "]}";
    TempFolder dir;
    expectReadAsTheLibraryReads(text.str(), dir / "doc.json");
}

// A file is read a megabyte at a time: a value cut by the end of a piece
// reads as it does whole, wherever the cut falls in it.
TEST(JsonTables, ValuesCutByTheEndOfAPieceReadWhole) {
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    const std::string record =
        R"({"name": "a\"b\\c\u00e9\ud83d\ude00 caf)"
        "\xC3\xA9 \xF0\x9F\x98\x80"
        R"(", "x": -0.000123456789e-5, "n": 18446744073709551615, "t": true, "z": null})";
    TempFolder dir;
    for (std::size_t shift = 0; shift < record.size(); ++shift) {
        SCOPED_TRACE(shift);
        // Padding puts the record at the end of the first piece, cut at
        // each of its characters in turn.
        const std::string head = "{\"pad\": \"";
        const std::string between = "\", \"rows\": [";
        const std::size_t padding = kPiece - head.size() - between.size() - shift;
        const std::string text =
            head + std::string(padding, ' ') + between + record + ", " + record + "]}";
        // Against the library once; then against the text read from memory,
        // in one piece, which is quicker.
        if (shift == 0) {
            expectReadAsTheLibraryReads(text, dir / "doc.json");
            if (HasFatalFailure()) return;
        }
        Tabled memory = parseTabled(text);
        std::ofstream(dir / "doc.json", std::ios::binary | std::ios::trunc) << text;
        ofJsonTables tables;
        ofJsonReadResult file = ofReadJsonWithTables(dir / "doc.json", {}, rowsRule, tables);
        ASSERT_TRUE(memory.read.ok());
        ASSERT_TRUE(file.ok()) << file.error;
        ofRestoreJsonTables(memory.read.document, memory.tables);
        ofRestoreJsonTables(file.document, tables);
        ASSERT_EQ(file.document, memory.read.document);
        ASSERT_EQ(file.document["rows"].dump(), memory.read.document["rows"].dump());
    }
}
