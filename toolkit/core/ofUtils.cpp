/*
 * Converts between text and numbers and cuts or searches strings. ofToInt parses by hand so that
 * it can saturate instead of overflowing, while ofToFloat hands the text to strtof. Every
 * one-argument ofToString goes through one stream helper in the default format; the precision
 * overload switches to fixed notation.
 */
#include "ofUtils.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <iomanip>
#include <sstream>

// One pass over the text: skip blanks, read an optional sign, add up digits in a long long, then
// clamp. Empty text, or a sign with no digits after it, gives 0.
int ofToInt(std::string_view text) {
    std::size_t i = 0;
    // The blanks of the "C" locale, which is the program's.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps long runs of digits from overflowing the long long. With
        // 32-bit int, "-2147483648" still reaches INT_MIN exactly, and "99999999999" stops at the
        // cap and returns INT_MAX.
        if (value > (long long)INT_MAX + 1) {
            value = (long long)INT_MAX + 1;
            break;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// Text after the number is ignored and no error is reported: "3.5px" gives 3.5 and "abc" gives 0.
float ofToFloat(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

namespace {

template <class T>
std::string streamed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

std::string ofToString(float value) {
    return streamed(value);
}
std::string ofToString(double value) {
    return streamed(value);
}
std::string ofToString(int value) {
    return streamed(value);
}
std::string ofToString(long value) {
    return streamed(value);
}
std::string ofToString(long long value) {
    return streamed(value);
}
std::string ofToString(unsigned value) {
    return streamed(value);
}
std::string ofToString(unsigned long value) {
    return streamed(value);
}
std::string ofToString(unsigned long long value) {
    return streamed(value);
}

// With std::fixed, precision counts the digits after the point: ofToString(3.14159f, 2) gives
// "3.14".
std::string ofToString(float value, int precision) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(precision) << value;
    return out.str();
}

std::vector<std::string> ofSplitString(const std::string& text, const std::string& delimiter,
                                       bool ignoreEmpty) {
    std::vector<std::string> parts;
    // An empty delimiter cannot be searched for, so the whole text becomes the only part.
    if (delimiter.empty()) {
        if (!(ignoreEmpty && text.empty())) parts.push_back(text);
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        // Each part runs up to the next delimiter, and the last part runs to the end. "a,,b" on
        // "," gives "a", "", "b", or just "a", "b" with ignoreEmpty.
        std::size_t end = text.find(delimiter, start);
        std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!(ignoreEmpty && part.empty())) parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + delimiter.size();
    }
    return parts;
}

bool ofIsStringInString(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}
