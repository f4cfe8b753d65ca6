#include "ofJson.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "ofFileReplace.h"
#include "ofFileUtils.h"
#include "ofJsonTable.h"
#include "ofLog.h"

namespace fs = std::filesystem;

std::string ofJsonErrorText(const std::exception& e) {
    // Without the library's tag ("[json.exception.parse_error.101] "), which
    // tells a user nothing.
    std::string text = e.what();
    if (text.rfind("[json.exception.", 0) == 0) {
        const std::size_t end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

namespace {

// Builds the document as the library's own parser does, counting the values
// and the nesting on the way and stopping at the first one beyond a bound.
class BoundedDomBuilder {
  public:
    using Dom = nlohmann::detail::json_sax_dom_parser<ofJson>;

    BoundedDomBuilder(ofJson& root, const ofJsonBounds& bounds)
        : dom_(root, false), bounds_(bounds) {}

    bool null() { return value() && dom_.null(); }
    bool boolean(bool v) { return value() && dom_.boolean(v); }
    bool number_integer(ofJson::number_integer_t v) { return value() && dom_.number_integer(v); }
    bool number_unsigned(ofJson::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
    bool number_float(ofJson::number_float_t v, const ofJson::string_t& text) {
        return value() && dom_.number_float(v, text);
    }
    bool string(ofJson::string_t& v) { return value() && dom_.string(v); }
    bool binary(ofJson::binary_t& v) { return value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
    bool key(ofJson::string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        error = ofJsonErrorText(e);
        return false;
    }

    std::string error;

  private:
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
    std::size_t values_ = 0;
    std::size_t depth_ = 0;
};

// Tables, when given, take the arrays the rule names (ofJsonTable.h).
ofJsonReadResult readJson(const fs::path& path, const ofJsonBounds* bounds,
                          ofJsonTableRule rule = nullptr, ofJsonTables* tables = nullptr,
                          ofJsonTextReader reader = ofJsonTextReader::quick) {
    ofJsonReadResult result;
    std::string full = ofToDataPath(path);
    auto fail = [&](std::string reason) {
        ofLogError("ofLoadJson") << "Error loading json from " << full << ": " << reason;
        result.document = nullptr;
        result.error = std::move(reason);
        return std::move(result);
    };
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return fail("file doesn't exist");
    // Asked of the file system first, so that a file over the bound is
    // refused before any of it is read.
    if (bounds) {
        const std::uintmax_t size = fs::file_size(full, ec);
        if (ec) return fail("file can't be read");
        if (size > bounds->maxBytes)
            return fail("file is larger than " + std::to_string(bounds->maxBytes) + " bytes");
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) return fail("file can't be read");
    // Parsed from memory (or, with tables, from pieces of the file): the
    // parser reads a stream a character at a time, several times slower
    // than from the text.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // Asked again of the open file, which may have grown since.
    if (bounds && size >= 0 && std::uintmax_t(size) > bounds->maxBytes)
        return fail("file is larger than " + std::to_string(bounds->maxBytes) + " bytes");
    const std::size_t length = size > 0 ? std::size_t(size) : 0;
    if (tables) {
        // Read a piece at a time; a text that does not read is read again
        // whole below, for its reason.
        if (std::optional<ofJsonReadResult> read =
                ofReadJsonStreamWithTables(in, length, *bounds, rule, *tables, reader))
            return std::move(*read);
        in.clear();
        in.seekg(0, std::ios::beg);
    }
    // Left unfilled until read: filling tens of megabytes with zeros first
    // is a whole pass over memory that the read makes again.
    std::unique_ptr<char[]> text(new char[length == 0 ? 1 : length]);
    if (!in.read(text.get(), std::streamsize(length))) return fail("file can't be read");
    const char* begin = text.get();
    const char* end = begin + length;
    if (tables) {
        ofJsonReadResult parsed = ofParseJsonWithTables(begin, end, *bounds, rule, *tables, reader);
        if (!parsed.ok()) return fail(std::move(parsed.error));
        return parsed;
    }
    try {
        if (!bounds) {
            result.document = ofJson::parse(begin, end);
            return result;
        }
        BoundedDomBuilder builder(result.document, *bounds);
        if (ofJson::sax_parse(begin, end, &builder) && builder.error.empty()) return result;
        return fail(builder.error.empty() ? std::string("it does not parse") : builder.error);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace

ofJson ofLoadJson(const fs::path& path) {
    return readJson(path, nullptr).document;
}

ofJsonReadResult ofReadJson(const fs::path& path, const ofJsonBounds& bounds) {
    return readJson(path, &bounds);
}

ofJsonReadResult ofReadJsonWithTables(const fs::path& path, const ofJsonBounds& bounds,
                                      ofJsonTableRule rule, ofJsonTables& tables,
                                      ofJsonTextReader reader) {
    tables.clear();
    return readJson(path, &bounds, rule, &tables, reader);
}

std::string ofJsonToPrettyText(const ofJson& json) {
    // Invalid UTF-8 inside strings is replaced rather than thrown on, so that
    // saving never fails half-way through.
    return json.dump(4, ' ', false, ofJson::error_handler_t::replace);
}

namespace {

// JSON text has no form for NaN or infinity: the text would hold null there,
// which a reader expecting a number refuses.
bool holdsOnlyFiniteNumbers(const ofJson& json) {
    if (json.is_number_float()) return std::isfinite(json.get<double>());
    if (json.is_structured())
        for (const ofJson& member : json)
            if (!holdsOnlyFiniteNumbers(member)) return false;
    return true;
}

}  // namespace

bool ofSavePrettyJson(const fs::path& path, const ofJson& json) {
    return ofSavePrettyJson(path, json, 0);
}

bool ofSavePrettyJson(const fs::path& path, const ofJson& json, int backups) {
    std::string full = ofToDataPath(path);
    if (!holdsOnlyFiniteNumbers(json)) {
        ofLogError("ofSavePrettyJson")
            << "Error saving json to " << full << ": a number is not finite";
        return false;
    }
    std::string reason;
    if (!ofReplaceFile(full, ofJsonToPrettyText(json), backups, reason)) {
        ofLogError("ofSavePrettyJson") << "Error saving json to " << full << ": " << reason;
        return false;
    }
    return true;
}
