#include "ofJson.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "ofFileUtils.h"
#include "ofLog.h"

namespace fs = std::filesystem;

ofJson ofLoadJson(const fs::path& path) {
    std::string full = ofToDataPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) {
        ofLogError("ofLoadJson") << "Error loading json from " << full << ": file doesn't exist";
        return nullptr;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        ofLogError("ofLoadJson") << "Error loading json from " << full << ": file can't be read";
        return nullptr;
    }
    // Parsed from memory: the parser reads a stream a character at a time,
    // several times slower than from the whole text.
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) text.resize(std::size_t(size));
    if (!in.read(text.data(), std::streamsize(text.size()))) {
        ofLogError("ofLoadJson") << "Error loading json from " << full << ": file can't be read";
        return nullptr;
    }
    try {
        return ofJson::parse(text);
    } catch (const std::exception& e) {
        ofLogError("ofLoadJson") << "Error loading json from " << full << ": " << e.what();
        return nullptr;
    }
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
    std::string full = ofToDataPath(path);
    if (!holdsOnlyFiniteNumbers(json)) {
        ofLogError("ofSavePrettyJson")
            << "Error saving json to " << full << ": a number is not finite";
        return false;
    }
    std::string text = ofJsonToPrettyText(json);
    // Written beside the target and moved over it, so that a failed write
    // leaves the previous file whole.
    std::string partial = full + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            ofLogError("ofSavePrettyJson")
                << "Error saving json to " << full << ": file can't be written";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(partial, full, ec);
    if (ec) {
        fs::remove(partial, ec);
        ofLogError("ofSavePrettyJson")
            << "Error saving json to " << full << ": file can't be replaced";
        return false;
    }
    return true;
}
