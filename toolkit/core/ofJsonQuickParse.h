#pragma once
// A reader of JSON text for the file readers (ofJsonTable.cpp), several times
// quicker than the library's own parser on a large set file: it hands the
// same events, with the same values, to the same SAX handler (the library's
// json_sax_dom_parser and the readers built on it), so that what it reads is
// the document the library reads.
//
// It reads only what it is sure the library reads the same way: a text that
// is no JSON, or that holds what it leaves to the library (a byte order
// mark, an integer beyond 64 bits, a number the quick conversion
// does not give, a number of 64 characters or more), it declines, and so
// does it when the handler stops (a bound). The caller then reads the text
// with the library, which gives the document or the reason, with the line
// and column where it stands. The events sent before a decline are to be
// thrown away with the handler.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

// The text in pieces, from memory (one piece) or from a stream a piece at a
// time, so that a large file is never held whole. [at, end) is the piece
// being read.
class ofJsonPieces {
  public:
    ofJsonPieces(const char* begin, const char* end) : at(begin), end(end) {}
    ofJsonPieces(std::istream& in, std::size_t length)
        : at(nullptr),
          end(nullptr),
          in_(&in),
          remaining_(length),
          buffer_(length < kPiece ? length : kPiece) {
        next();
    }

    // Moves to the next piece; false when the text has ended.
    bool next() {
        at = end;
        if (!in_ || remaining_ == 0) return false;
        const std::size_t n = remaining_ < buffer_.size() ? remaining_ : buffer_.size();
        if (!in_->read(buffer_.data(), std::streamsize(n))) {
            failed_ = true;
            remaining_ = 0;
            return false;
        }
        remaining_ -= n;
        at = buffer_.data();
        end = at + n;
        return true;
    }
    // The stream ended or failed before the length it was given.
    bool failed() const { return failed_; }

    const char* at;
    const char* end;

  private:
    static constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::istream* in_ = nullptr;
    std::size_t remaining_ = 0;
    std::vector<char> buffer_;
    bool failed_ = false;
};

namespace ofjson_detail {

template <class Sax>
class QuickParser {
  public:
    QuickParser(ofJsonPieces& text, Sax& sax) : t_(text), sax_(sax) {}

    bool parse() {
        // The library skips a byte order mark (and refuses a broken one).
        if (peek() == 0xEF) return false;
        for (;;) {
            const Read read = value();
            if (read == Read::declined) return false;
            // An array or object opened: its first value is due.
            if (read == Read::opened) continue;
            // The value is whole: what follows closes its arrays and
            // objects or starts the next value in one.
            bool another = false;
            while (!another) {
                skipSpace();
                if (stack_.empty()) return peek() == -1 && !t_.failed();
                const int c = peek();
                const bool object = stack_.back() == '{';
                if (c == ',') {
                    ++t_.at;
                    if (object && !key()) return false;
                    another = true;
                } else if (c == (object ? '}' : ']')) {
                    ++t_.at;
                    stack_.pop_back();
                    if (!(object ? sax_.end_object() : sax_.end_array())) return false;
                } else {
                    return false;
                }
            }
        }
    }

  private:
    static constexpr std::size_t kUnknownSize = std::size_t(-1);

    // Nested arrays and objects are followed on stack_ rather than by
    // calls, so that no depth of nesting overruns the call stack.
    enum class Read { declined, whole, opened };
    static Read whole(bool read) { return read ? Read::whole : Read::declined; }

    // The next byte, or -1 at the end of the text.
    int peek() {
        if (t_.at == t_.end && !t_.next()) return -1;
        return static_cast<unsigned char>(*t_.at);
    }
    int get() {
        const int c = peek();
        if (c >= 0) ++t_.at;
        return c;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    static bool isDigit(int c) { return c >= '0' && c <= '9'; }
    void skipSpace() {
        for (;;) {
            while (t_.at != t_.end && isSpace(*t_.at))
                ++t_.at;
            if (t_.at != t_.end || !t_.next()) return;
        }
    }

    // A value at the text's place, after white space; an array or object
    // only opened (and closed when empty), an object's first name read.
    Read value() {
        skipSpace();
        const int c = peek();
        switch (c) {
            case '{':
                ++t_.at;
                if (!sax_.start_object(kUnknownSize)) return Read::declined;
                skipSpace();
                if (peek() == '}') {
                    ++t_.at;
                    return whole(sax_.end_object());
                }
                stack_.push_back('{');
                return key() ? Read::opened : Read::declined;
            case '[':
                ++t_.at;
                if (!sax_.start_array(kUnknownSize)) return Read::declined;
                skipSpace();
                if (peek() == ']') {
                    ++t_.at;
                    return whole(sax_.end_array());
                }
                stack_.push_back('[');
                return Read::opened;
            case '"':
                ++t_.at;
                return whole(string(text_) && sax_.string(text_));
            case 't':
                return whole(literal("true") && sax_.boolean(true));
            case 'f':
                return whole(literal("false") && sax_.boolean(false));
            case 'n':
                return whole(literal("null") && sax_.null());
            default:
                return whole((c == '-' || isDigit(c)) && number());
        }
    }

    // A member's name and its ":", after white space.
    bool key() {
        skipSpace();
        if (get() != '"' || !string(key_) || !sax_.key(key_)) return false;
        skipSpace();
        return get() == ':';
    }

    bool literal(const char* word) {
        for (const char* w = word; *w; ++w)
            if (get() != static_cast<unsigned char>(*w)) return false;
        return true;
    }

    // The rest of a string after its opening quote.
    bool string(std::string& out) {
        out.clear();
        for (;;) {
            const char* run = t_.at;
            const char* p = run;
            while (p != t_.end) {
                const auto c = static_cast<unsigned char>(*p);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p;
            }
            out.append(run, p);
            t_.at = p;
            if (p == t_.end) {
                if (!t_.next()) return false;
                continue;
            }
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                ++t_.at;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++t_.at;
                if (!escape(out)) return false;
            } else if (!utf8(out)) {
                return false;
            }
        }
    }

    // A UTF-8 sequence of more than one byte, as the library takes them.
    bool utf8(std::string& out) {
        const int c = get();
        int more = 2, low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c == 0xE0) {
            low = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        } else if (c == 0xED) {
            high = 0x9F;
        } else if (c == 0xF0) {
            more = 3;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            more = 3;
        } else if (c == 0xF4) {
            more = 3;
            high = 0x8F;
        } else {
            return false;
        }
        out.push_back(static_cast<char>(c));
        for (int i = 0; i < more; ++i) {
            const int d = get();
            if (d < low || d > high) return false;
            out.push_back(static_cast<char>(d));
            low = 0x80;
            high = 0xBF;
        }
        return true;
    }

    int hex4() {
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = get();
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // An escape after its backslash.
    bool escape(std::string& out) {
        switch (get()) {
            case '"':
                out.push_back('"');
                return true;
            case '\\':
                out.push_back('\\');
                return true;
            case '/':
                out.push_back('/');
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        int code = hex4();
        if (code < 0) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (get() != '\\' || get() != 'u') return false;
            const int low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            code = ((code - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        auto put = [&](int byte) { out.push_back(static_cast<char>(byte)); };
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
        return true;
    }

    // A number by JSON's grammar, its text gathered first. The library
    // takes an integer as one (unsigned when not negative) and anything
    // else as the double nearest the text, which std::from_chars gives as
    // its strtod does.
    bool number() {
        // Most numbers lie whole in the piece: read in place.
        bool integral = true;
        if (const char* last = scanNumber(t_.at, t_.end, integral)) {
            const char* first = t_.at;
            t_.at = last;
            return convert(first, last, integral);
        }
        return numberAcrossPieces();
    }

    // The end of the number at p by JSON's grammar when it ends before end;
    // null when it does not, or is no number (read again the slow way).
    static const char* scanNumber(const char* p, const char* end, bool& integral) {
        auto digits = [&] {
            if (p == end || !isDigit(static_cast<unsigned char>(*p))) return false;
            while (p != end && isDigit(static_cast<unsigned char>(*p)))
                ++p;
            return true;
        };
        if (p != end && *p == '-') ++p;
        if (p == end) return nullptr;
        if (*p == '0')
            ++p;
        else if (!digits())
            return nullptr;
        if (p != end && *p == '.') {
            integral = false;
            ++p;
            if (!digits()) return nullptr;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            if (p != end && (*p == '+' || *p == '-')) ++p;
            if (!digits()) return nullptr;
        }
        return p == end ? nullptr : p;
    }

    // The number's text as the library converts it.
    bool convert(const char* first, const char* last, bool integral) {
        const bool negative = *first == '-';
        if (integral) {
            // One past the range of its kind the library takes as a double,
            // which is left to it.
            std::uint64_t v = 0;
            for (const char* p = negative ? first + 1 : first; p != last; ++p)
                if (__builtin_mul_overflow(v, 10u, &v) ||
                    __builtin_add_overflow(v, std::uint64_t(*p - '0'), &v))
                    return false;
            if (!negative) return sax_.number_unsigned(v);
            constexpr std::uint64_t kMostNegative = std::uint64_t(1) << 63;
            if (v > kMostNegative) return false;
            return sax_.number_integer(v == kMostNegative ? std::numeric_limits<std::int64_t>::min()
                                                          : -static_cast<std::int64_t>(v));
        }
        if (last - first >= 64) return false;
        double v = 0;
        const std::from_chars_result read = std::from_chars(first, last, v);
        if (read.ec != std::errc() || read.ptr != last) return false;
        numberText_.assign(first, last);
        return sax_.number_float(v, numberText_);
    }

    // A number cut by the end of a piece (or the text), gathered first.
    bool numberAcrossPieces() {
        char text[64];
        std::size_t n = 0;
        int c = peek();
        auto take = [&] {
            if (n == sizeof text) return false;
            text[n++] = static_cast<char>(c);
            ++t_.at;
            c = peek();
            return true;
        };
        auto digits = [&] {
            if (!isDigit(c)) return false;
            while (isDigit(c))
                if (!take()) return false;
            return true;
        };
        const bool negative = c == '-';
        if (negative && !take()) return false;
        if (c == '0') {
            if (!take()) return false;
        } else if (!digits()) {
            return false;
        }
        bool integral = true;
        if (c == '.') {
            integral = false;
            if (!take() || !digits()) return false;
        }
        if (c == 'e' || c == 'E') {
            integral = false;
            if (!take()) return false;
            if ((c == '+' || c == '-') && !take()) return false;
            if (!digits()) return false;
        }
        return convert(text, text + n, integral);
    }

    ofJsonPieces& t_;
    Sax& sax_;
    // The open arrays ('[') and objects ('{'), from the root down.
    std::vector<char> stack_;
    std::string text_, key_, numberText_;
};

}  // namespace ofjson_detail

// Reads the text whole into sax; false when it declines (see above).
template <class Sax>
bool ofJsonQuickParse(ofJsonPieces& text, Sax& sax) {
    return ofjson_detail::QuickParser<Sax>(text, sax).parse();
}
