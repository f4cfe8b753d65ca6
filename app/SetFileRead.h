#pragma once
// Checked reads of the values of a set file, by its rules: a string only
// from a JSON string, a boolean only from a JSON boolean, a number from a
// number or a boolean (true 1, false 0); a missing key reads as null. Each
// read answers false for a value that does not read and leaves its output as
// it was; the set file's reader fails the whole load on the first false.

#include <string>

#include "ofJson.h"

namespace setfile {

// What a set file may hold, refused beyond (logged, the open set kept): its
// size, checked before it is read, and its JSON values and their nesting,
// counted while it is parsed, so that no set runs the parser out of memory.
// 256 MiB holds over four hours of recorded gesture as a save writes it;
// 2^25 values are about what 256 MiB of set data holds written compactly;
// a set nests about ten levels deep.
inline constexpr ofJsonBounds kFileBounds{std::uintmax_t(256) << 20, std::size_t(1) << 25, 128};

// The value of an object's key, null where the object has no such key.
const ofJson& member(const ofJson& object, const char* key);

bool readString(const ofJson& object, const char* key, std::string& out);
bool readBool(const ofJson& object, const char* key, bool& out);
bool readNumber(const ofJson& object, const char* key, double& out);
// A number a float holds: one beyond the float range would become infinite,
// which no set file can hold again.
bool readPosition(const ofJson& object, const char* key, float& out);
// A number within the int range, its fraction cut off.
bool readInt(const ofJson& object, const char* key, int& out);

}  // namespace setfile
