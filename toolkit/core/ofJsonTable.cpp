#include "ofJsonTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <istream>
#include <iterator>
#include <optional>

#include "ofJsonQuickParse.h"

namespace {

// The JSON pointer of a place below the path: "/Modules/0/data".
std::string pointerOf(std::span<const ofJsonPlace> path) {
    std::string out;
    for (const ofJsonPlace& place : path) {
        out += '/';
        if (!place.key) {
            out += std::to_string(place.index);
            continue;
        }
        for (char c : *place.key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
    }
    return out;
}

// Reads a document as the library's own parser builds it, counting the
// values and the nesting on the way and stopping at the first one beyond a
// bound, with the arrays the rule names read into tables. Every event is
// counted once, whether it goes to a table or to the document, so that the
// bounds hold as they do for the document alone.
class TabledReader {
  public:
    using Dom = nlohmann::detail::json_sax_dom_parser<ofJson>;
    using Cell = ofJsonTable::Cell;

    TabledReader(ofJson& root, const ofJsonBounds& bounds, ofJsonTableRule rule,
                 ofJsonTables& tables)
        : dom_(root, false), bounds_(bounds), rule_(rule), tables_(tables) {}

    bool null() {
        if (!value()) return false;
        if (tabling()) {
            if (Cell* c = tableCell()) {
                c->kind = Cell::Kind::null;
                return true;
            }
        }
        return dom_.null() && after();
    }
    bool boolean(bool v) {
        if (!value()) return false;
        if (tabling()) {
            if (Cell* c = tableCell()) {
                c->kind = Cell::Kind::boolean;
                c->boolean = v;
                return true;
            }
        }
        return dom_.boolean(v) && after();
    }
    bool number_integer(ofJson::number_integer_t v) {
        if (!value()) return false;
        if (tabling()) {
            if (Cell* c = tableCell()) {
                c->kind = Cell::Kind::integer;
                c->integer = v;
                return true;
            }
        }
        return dom_.number_integer(v) && after();
    }
    bool number_unsigned(ofJson::number_unsigned_t v) {
        if (!value()) return false;
        if (tabling()) {
            if (Cell* c = tableCell()) {
                c->kind = Cell::Kind::unsignedInteger;
                c->unsignedInteger = v;
                return true;
            }
        }
        return dom_.number_unsigned(v) && after();
    }
    bool number_float(ofJson::number_float_t v, const ofJson::string_t& text) {
        if (!value()) return false;
        if (tabling()) {
            if (Cell* c = tableCell()) {
                c->kind = Cell::Kind::real;
                c->real = v;
                return true;
            }
        }
        return dom_.number_float(v, text) && after();
    }
    bool string(ofJson::string_t& v) {
        if (!value()) return false;
        if (tabling()) {
            if (Cell* c = tableCell()) {
                // The lexer empties its text before the next token, so the
                // text is taken rather than copied.
                const std::uint32_t index = table_->addString(std::move(v));
                c->kind = Cell::Kind::string;
                c->string = index;
                return true;
            }
        }
        return dom_.string(v) && after();
    }
    bool binary(ofJson::binary_t& v) {
        if (!value()) return false;
        if (tabling()) putBack();
        return dom_.binary(v) && after();
    }
    bool start_object(std::size_t n) {
        if (!open()) return false;
        if (tabling()) {
            if (!inRow_) {
                table_->startRow();
                inRow_ = true;
                return true;
            }
            putBack();
        }
        path_.push_back({false, 0, {}});
        return dom_.start_object(n);
    }
    bool key(ofJson::string_t& k) {
        if (tabling()) {
            rowKey_ = k;
            return true;
        }
        Frame& top = path_.back();
        if (path_.size() <= kPathDepth) {
            top.key = k;
            // A member given twice: the later value replaces the earlier,
            // and with it any table read for the earlier.
            if (!tables_.empty()) dropTablesAt();
        }
        return dom_.key(k);
    }
    bool end_object() {
        --depth_;
        if (tabling()) {
            table_->endRow();
            inRow_ = false;
            return true;
        }
        path_.pop_back();
        return dom_.end_object() && after();
    }
    bool start_array(std::size_t n) {
        if (!open()) return false;
        if (tabling()) {
            putBack();
        } else if (path_.size() <= kPathDepth && rule_ && rule_(places())) {
            table_.emplace();
            inRow_ = false;
            return true;
        }
        path_.push_back({true, 0, {}});
        return dom_.start_array(n);
    }
    bool end_array() {
        --depth_;
        if (tabling()) {
            // A table whole: the document holds an empty array in its place.
            tables_.insert_or_assign(pointerOf(places()), std::move(*table_));
            table_.reset();
            return dom_.start_array(0) && dom_.end_array() && after();
        }
        path_.pop_back();
        return dom_.end_array() && after();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        error = ofJsonErrorText(e);
        return false;
    }

    std::string error;

  private:
    // The deepest place a rule is asked about, and so the deepest whose
    // member names are kept.
    static constexpr std::size_t kPathDepth = 8;

    struct Frame {
        bool array;
        std::size_t index;  // an array's elements so far
        std::string key;    // an object's member being read
    };

    bool tabling() const { return table_.has_value(); }

    // The cell of the member being read, or null when the value is not a
    // member of an element (an element that is no object), which puts the
    // table back into the document first.
    Cell* tableCell() {
        if (inRow_) return &table_->member(rowKey_);
        putBack();
        return nullptr;
    }

    // The array being tabled turned out not to be flat objects: it goes
    // into the document as read so far, and the rest follows it there.
    void putBack() {
        ofJsonTable table = std::move(*table_);
        table_.reset();
        dom_.start_array(std::size_t(-1));
        path_.push_back({true, table.rows(), {}});
        for (std::size_t row = 0; row < table.rows(); ++row) {
            dom_.start_object(std::size_t(-1));
            table.forEachMember(
                row, [&](const std::string& name, const Cell& cell) { replay(table, name, cell); });
            dom_.end_object();
        }
        if (!inRow_) return;
        dom_.start_object(std::size_t(-1));
        path_.push_back({false, 0, {}});
        table.forEachMemberOfOpenRow(
            [&](const std::string& name, const Cell& cell) { replay(table, name, cell); });
        // The member whose value is the one that put the table back.
        path_.back().key = rowKey_;
        dom_.key(rowKey_);
        inRow_ = false;
    }

    void replay(ofJsonTable& table, const std::string& name, const Cell& cell) {
        std::string key = name;
        dom_.key(key);
        switch (cell.kind) {
            case Cell::Kind::absent:
            case Cell::Kind::null:
                dom_.null();
                break;
            case Cell::Kind::boolean:
                dom_.boolean(cell.boolean);
                break;
            case Cell::Kind::integer:
                dom_.number_integer(cell.integer);
                break;
            case Cell::Kind::unsignedInteger:
                dom_.number_unsigned(cell.unsignedInteger);
                break;
            case Cell::Kind::real:
                dom_.number_float(cell.real, {});
                break;
            case Cell::Kind::string:
                dom_.string(table.text(cell));
                break;
        }
    }

    // A value done in the document: the next one of its array has the
    // next index.
    bool after() {
        if (!path_.empty() && path_.back().array) ++path_.back().index;
        return true;
    }

    std::span<const ofJsonPlace> places() {
        const std::size_t n = std::min(path_.size(), kPathDepth);
        for (std::size_t i = 0; i < n; ++i)
            places_[i] = path_[i].array ? ofJsonPlace{nullptr, path_[i].index}
                                        : ofJsonPlace{&path_[i].key, 0};
        return {places_.data(), n};
    }

    void dropTablesAt() {
        const std::string pointer = pointerOf(places());
        auto it = tables_.lower_bound(pointer);
        while (it != tables_.end() && it->first.compare(0, pointer.size(), pointer) == 0 &&
               (it->first.size() == pointer.size() || it->first[pointer.size()] == '/'))
            it = tables_.erase(it);
    }

    bool value() {
        if (++values_ <= bounds_.maxValues) return true;
        error = "it holds more than " + std::to_string(bounds_.maxValues) + " values";
        return false;
    }
    bool open() {
        if (!value()) return false;
        if (++depth_ <= bounds_.maxDepth) return true;
        error = "it nests deeper than " + std::to_string(bounds_.maxDepth) + " levels";
        return false;
    }

    Dom dom_;
    const ofJsonBounds& bounds_;
    ofJsonTableRule rule_;
    ofJsonTables& tables_;
    std::size_t values_ = 0;
    std::size_t depth_ = 0;
    // The document's open arrays and objects, from the root down.
    std::vector<Frame> path_;
    std::array<ofJsonPlace, kPathDepth> places_;
    // The table being read, while an array the rule chose is open.
    std::optional<ofJsonTable> table_;
    bool inRow_ = false;
    std::string rowKey_;
};

bool isJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// The text of a document as the parser takes it, from memory or from a
// stream a piece at a time (so that a large file is never held whole, nor
// its pages touched twice), with every run of white space outside strings
// given as its first character alone: a pretty-printed set is half
// indentation, which the parser otherwise reads a character at a time. A
// run of any length separates tokens as one character does, and the text
// inside strings is untouched, so the parser reads the same values from it;
// only the line and column of an error differ, and a text that fails is
// read again as written for its reason.
class SpaceRunText {
  public:
    SpaceRunText(const char* begin, const char* end) : at_(begin), end_(end) {}
    SpaceRunText(std::istream& in, std::size_t length)
        : in_(&in), remaining_(length), buffer_(std::min(length, kPiece)) {
        fill();
    }

    bool atEnd() const { return at_ == end_; }
    char current() const { return *at_; }
    // The stream ended or failed before the length it was given.
    bool failed() const { return failed_; }
    void next() {
        const char c = *at_;
        step();
        if (inString_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inString_ = false;
        } else if (c == '"') {
            inString_ = true;
        } else if (isJsonSpace(c)) {
            while (!atEnd() && isJsonSpace(*at_))
                step();
        }
    }

  private:
    static constexpr std::size_t kPiece = std::size_t(1) << 20;

    void step() {
        if (++at_ == end_ && in_) fill();
    }
    void fill() {
        const std::size_t n = std::min(remaining_, buffer_.size());
        at_ = end_ = buffer_.data();
        if (n == 0) return;
        if (!in_->read(buffer_.data(), std::streamsize(n))) {
            failed_ = true;
            remaining_ = 0;
            return;
        }
        remaining_ -= n;
        end_ = at_ + n;
    }

    const char* at_ = nullptr;
    const char* end_ = nullptr;
    std::istream* in_ = nullptr;
    std::size_t remaining_ = 0;
    std::vector<char> buffer_;
    bool failed_ = false;
    bool inString_ = false;
    bool escaped_ = false;
};

// The parser's view of that text; the end is the iterator without text.
class SpaceRunIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    SpaceRunIterator() = default;
    explicit SpaceRunIterator(SpaceRunText& text) : text_(&text) {}

    char operator*() const { return text_->current(); }
    SpaceRunIterator& operator++() {
        text_->next();
        return *this;
    }
    SpaceRunIterator operator++(int) {
        SpaceRunIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const SpaceRunIterator& other) const { return ended() == other.ended(); }
    bool operator!=(const SpaceRunIterator& other) const { return ended() != other.ended(); }

  private:
    bool ended() const { return !text_ || text_->atEnd(); }
    SpaceRunText* text_ = nullptr;
};

// Reads the text with the quick reader; false when it declines.
bool parseQuickly(ofJsonPieces& text, ofJsonReadResult& result, const ofJsonBounds& bounds,
                  ofJsonTableRule rule, ofJsonTables& tables) {
    try {
        TabledReader reader(result.document, bounds, rule, tables);
        if (ofJsonQuickParse(text, reader) && reader.error.empty()) return true;
    } catch (const std::exception&) {
    }
    result.document = nullptr;
    tables.clear();
    return false;
}

// Reads the text as the parser sees it; false when it does not read.
bool parseSpaceRuns(SpaceRunText& text, ofJsonReadResult& result, const ofJsonBounds& bounds,
                    ofJsonTableRule rule, ofJsonTables& tables) {
    try {
        TabledReader reader(result.document, bounds, rule, tables);
        if (ofJson::sax_parse(SpaceRunIterator(text), SpaceRunIterator(), &reader) &&
            reader.error.empty() && !text.failed())
            return true;
    } catch (const std::exception&) {
    }
    result.document = nullptr;
    tables.clear();
    return false;
}

}  // namespace

int ofJsonTable::column(const std::string& name) const {
    for (std::size_t c = 0; c < names.size(); ++c)
        if (names[c] == name) return int(c);
    return -1;
}

const ofJsonTable::Cell* ofJsonTable::cell(int column, std::size_t row) const {
    if (column < 0 || std::size_t(column) >= columns.size()) return nullptr;
    const std::vector<Cell>& cells = columns[std::size_t(column)];
    if (row >= cells.size() || cells[row].kind == Cell::Kind::absent) return nullptr;
    return &cells[row];
}

ofJson ofJsonTable::cellJson(const Cell& cell) const {
    switch (cell.kind) {
        case Cell::Kind::absent:
        case Cell::Kind::null:
            return nullptr;
        case Cell::Kind::boolean:
            return cell.boolean;
        case Cell::Kind::integer:
            return cell.integer;
        case Cell::Kind::unsignedInteger:
            return cell.unsignedInteger;
        case Cell::Kind::real:
            return cell.real;
        case Cell::Kind::string:
            return strings[cell.string];
    }
    return nullptr;
}

ofJson ofJsonTable::toJson() const {
    ofJson array = ofJson::array();
    array.get_ref<ofJson::array_t&>().reserve(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        ofJson object = ofJson::object();
        forEachMember(row,
                      [&](const std::string& name, const Cell& c) { object[name] = cellJson(c); });
        array.push_back(std::move(object));
    }
    return array;
}

void ofJsonTable::startRow() {
    guess = 0;
}

ofJsonTable::Cell& ofJsonTable::member(const std::string& name) {
    std::size_t c = guess;
    if (c >= names.size() || names[c] != name) {
        c = 0;
        while (c < names.size() && names[c] != name)
            ++c;
        if (c == names.size()) {
            names.push_back(name);
            columns.emplace_back();
        }
    }
    guess = c + 1;
    std::vector<Cell>& cells = columns[c];
    if (cells.size() <= rowCount) cells.resize(rowCount + 1);
    return cells[rowCount];
}

std::uint32_t ofJsonTable::addString(std::string&& text) {
    strings.push_back(std::move(text));
    return std::uint32_t(strings.size() - 1);
}

void ofJsonTable::endRow() {
    ++rowCount;
}

ofJsonReadResult ofParseJsonWithTables(const char* begin, const char* end,
                                       const ofJsonBounds& bounds, ofJsonTableRule rule,
                                       ofJsonTables& tables, ofJsonTextReader reader) {
    ofJsonReadResult result;
    tables.clear();
    auto fail = [&](std::string reason) {
        result.document = nullptr;
        result.error = std::move(reason);
        tables.clear();
        return std::move(result);
    };
    ofJsonPieces pieces(begin, end);
    if (reader == ofJsonTextReader::quick && parseQuickly(pieces, result, bounds, rule, tables))
        return result;
    SpaceRunText text(begin, end);
    if (parseSpaceRuns(text, result, bounds, rule, tables)) return result;
    // Refused: read again as written, for the reason with its line and
    // column as the text has them.
    try {
        TabledReader reader(result.document, bounds, rule, tables);
        if (ofJson::sax_parse(begin, end, &reader) && reader.error.empty()) return result;
        return fail(reader.error.empty() ? std::string("it does not parse") : reader.error);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

std::optional<ofJsonReadResult> ofReadJsonStreamWithTables(std::istream& in, std::size_t length,
                                                           const ofJsonBounds& bounds,
                                                           ofJsonTableRule rule,
                                                           ofJsonTables& tables,
                                                           ofJsonTextReader reader) {
    tables.clear();
    ofJsonReadResult result;
    if (reader == ofJsonTextReader::quick) {
        const std::streampos start = in.tellg();
        {
            ofJsonPieces pieces(in, length);
            if (parseQuickly(pieces, result, bounds, rule, tables)) return result;
        }
        // Declined: read again from the start by the library's parser.
        in.clear();
        if (start == std::streampos(-1) || !in.seekg(start)) return std::nullopt;
    }
    SpaceRunText text(in, length);
    if (parseSpaceRuns(text, result, bounds, rule, tables)) return result;
    return std::nullopt;
}

void ofRestoreJsonTables(ofJson& document, ofJsonTables& tables) {
    for (auto& [pointer, table] : tables) {
        const ofJson::json_pointer at(pointer);
        if (!document.contains(at)) continue;
        ofJson& place = document[at];
        if (place.is_array() && place.empty()) place = table.toJson();
    }
    tables.clear();
}
