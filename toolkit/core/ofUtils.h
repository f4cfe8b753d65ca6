#pragma once
// Text conversions.

#include <string>
#include <string_view>
#include <vector>

// Leading blanks, an optional sign and decimal digits; 0 when there are none.
// Values beyond the int range saturate.
int ofToInt(std::string_view text);
// The leading decimal number of the text (like strtod); 0 when there is none.
float ofToFloat(const std::string& text);
// The default stream form: at most six significant digits, no trailing zeros,
// exponent form where needed (1000000 becomes "1e+06").
std::string ofToString(float value);
std::string ofToString(double value);
std::string ofToString(int value);
std::string ofToString(long value);
std::string ofToString(long long value);
std::string ofToString(unsigned value);
std::string ofToString(unsigned long value);
std::string ofToString(unsigned long long value);
// Fixed number of decimals.
std::string ofToString(float value, int precision);
// Splits at every delimiter; empty parts are kept unless ignoreEmpty.
std::vector<std::string> ofSplitString(const std::string& text, const std::string& delimiter,
                                       bool ignoreEmpty = false);
bool ofIsStringInString(const std::string& haystack, const std::string& needle);
