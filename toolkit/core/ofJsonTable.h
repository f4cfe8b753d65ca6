#pragma once
// A JSON array of flat objects (every member a null, boolean, number or
// string) held by columns rather than as a document: one column per member
// name, in the order names first appear, one cell per element. A cell may be
// absent (the element had no such member). 16 bytes a cell and the strings
// beside them, against a document's tree node, key string and value per
// member: the reader of a large file keeps its long lists of records this
// way and hands them to whoever takes them without a document copy.
//
// ofReadJsonWithTables reads a file as ofReadJson does, but an array at a
// place the caller names goes into a table, the document holding an empty
// array there. An array that turns out not to be flat objects (an element
// not an object, a member array or object) is put back into the document
// as it stands, its table dropped. The document and its tables together
// read as the document alone would: toJson gives the array back.

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ofJson.h"

class ofJsonTable {
  public:
    struct Cell {
        enum class Kind : std::uint8_t {
            absent,
            null,
            boolean,
            integer,
            unsignedInteger,
            real,
            string
        };
        Kind kind = Kind::absent;
        union {
            bool boolean;
            std::int64_t integer;
            std::uint64_t unsignedInteger;
            double real;
            std::uint32_t string;  // an index into the table's strings
        };
        Cell() : integer(0) {}

        bool isNumber() const {
            return kind == Kind::integer || kind == Kind::unsignedInteger || kind == Kind::real;
        }
        // The number as a double, as the document's get<double>() gives it.
        double number() const {
            return kind == Kind::integer           ? double(integer)
                   : kind == Kind::unsignedInteger ? double(unsignedInteger)
                                                   : real;
        }
    };

    std::size_t rows() const { return rowCount; }
    const std::vector<std::string>& columnNames() const { return names; }
    // The column of that member name, -1 when no element has it.
    int column(const std::string& name) const;
    // The cell of a member of an element; null where the element lacks the
    // member (or column is -1).
    const Cell* cell(int column, std::size_t row) const;
    // A string cell's text, for taking: the table holds it until then.
    std::string& text(const Cell& cell) { return strings[cell.string]; }
    const std::string& text(const Cell& cell) const { return strings[cell.string]; }

    // The array as a document.
    ofJson toJson() const;

    // Building, in the reader: an element starts, its members are set (a
    // member set twice keeps the later value, as in a document), it ends.
    void startRow();
    // The cell of the member of that name in the element being built.
    Cell& member(const std::string& name);
    std::uint32_t addString(std::string&& text);
    void endRow();
    // The members set so far of the element being built, in column order.
    template <class Visit>
    void forEachMemberOfOpenRow(Visit visit) const {
        for (std::size_t c = 0; c < names.size(); ++c)
            if (columns[c].size() > rowCount && columns[c][rowCount].kind != Cell::Kind::absent)
                visit(names[c], columns[c][rowCount]);
    }
    // The same for a finished element.
    template <class Visit>
    void forEachMember(std::size_t row, Visit visit) const {
        for (std::size_t c = 0; c < names.size(); ++c)
            if (const Cell* v = cell(int(c), row)) visit(names[c], *v);
    }
    ofJson cellJson(const Cell& cell) const;

  private:
    std::vector<std::string> names;
    // Each as long as the rows that set a member of its name, up to the
    // last of them; shorter ones read as absent beyond.
    std::vector<std::vector<Cell>> columns;
    std::vector<std::string> strings;
    std::size_t rowCount = 0;
    // The column a member name found last, and the one after it, which the
    // next member of an element written in the same order as the one before
    // names.
    std::size_t guess = 0;
};

// A place in a document being read: a member name or an array index.
struct ofJsonPlace {
    const std::string* key = nullptr;  // null for an array's element
    std::size_t index = 0;
};

// The tables read beside a document, by the JSON pointer of their array
// ("/Modules/0/data/points").
using ofJsonTables = std::map<std::string, ofJsonTable>;

// Answers, for an array about to be read at the place the path names (from
// the document's root down), whether to read it into a table.
using ofJsonTableRule = bool (*)(std::span<const ofJsonPlace> path);

// What reads the text: the quick reader (ofJsonQuickParse.h), which leaves
// to the library's parser what it does not take, or the library's parser
// alone, as the readers did before it (for benchmarks and tests to compare
// the two). Either gives the same document, tables and reasons.
enum class ofJsonTextReader { quick, library };

// The document as ofReadJson reads it, within the same bounds (every value
// counted, tabled or not) and with the same reasons on refusal; tables holds
// the arrays the rule chose that read as flat objects, and nothing when the
// file was refused.
ofJsonReadResult ofReadJsonWithTables(const std::filesystem::path& path, const ofJsonBounds& bounds,
                                      ofJsonTableRule rule, ofJsonTables& tables,
                                      ofJsonTextReader reader = ofJsonTextReader::quick);
// The same from text in memory.
ofJsonReadResult ofParseJsonWithTables(const char* begin, const char* end,
                                       const ofJsonBounds& bounds, ofJsonTableRule rule,
                                       ofJsonTables& tables,
                                       ofJsonTextReader reader = ofJsonTextReader::quick);

// The same from length bytes of an open stream, read a piece at a time;
// none when the text does not read (or the stream ends early), for the
// caller to read it whole and learn why.
std::optional<ofJsonReadResult> ofReadJsonStreamWithTables(
    std::istream& in, std::size_t length, const ofJsonBounds& bounds, ofJsonTableRule rule,
    ofJsonTables& tables, ofJsonTextReader reader = ofJsonTextReader::quick);

// Puts each table back into the document at its pointer (where the document
// holds the empty array left for it), emptying tables.
void ofRestoreJsonTables(ofJson& document, ofJsonTables& tables);
