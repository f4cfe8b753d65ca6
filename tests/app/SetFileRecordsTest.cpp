// The records of a set file on their own: written, read back, and refused
// whole when a value does not read.

#include <gtest/gtest.h>

#include <limits>

#include "Connection.h"
#include "EndpointEntry.h"

TEST(SetFileRecords, AConnectionReadsBackAsItWasWritten) {
    Connection c;
    c.fromId = "osc:47611";
    c.toId = "noise/1";
    c.fromInputNode = true;
    c.isDump = true;
    c.toInput = 3;
    // All seven fields are written, including those left at their defaults, in key order, since
    // ofJson keeps an object's keys sorted.
    ofJson json = c;
    EXPECT_EQ(json.dump(),
              R"({"fromId":"osc:47611","fromInputNode":true,"fromOutput":0,"isDump":true,)"
              R"("toId":"noise/1","toInput":3,"toOutputNode":false})");
    Connection read;
    ASSERT_TRUE(readConnection(json, read));
    // Connection's equality compares the read record field by field with the written one.
    EXPECT_EQ(read, c);
    // Numbers from booleans, fractions cut off.
    json["fromOutput"] = true;
    json["toInput"] = 2.9;
    ASSERT_TRUE(readConnection(json, read));
    // true reads as 1, and 2.9 is cut toward zero to 2.
    EXPECT_EQ(read.fromOutput, 1);
    EXPECT_EQ(read.toInput, 2);
}

TEST(SetFileRecords, AConnectionWithAValueThatDoesNotReadIsRefusedWhole) {
    Connection good;
    good.fromId = "noise/1";
    good.toId = "trigger/1";
    const ofJson written = good;
    struct Case {
        const char* what;
        const char* key;
        ofJson value;
    };
    // Each case gives one key of a valid record a wrong type or drops it; a null value in the
    // table means the key is erased. 2147483648.0 is one past the largest int, so it is refused
    // though it is a number.
    const Case cases[] = {
        {"a number as fromId", "fromId", 3},        {"no toId", "toId", nullptr},
        {"a number as a boolean", "isDump", 1},     {"a string as a number", "fromOutput", "0"},
        {"beyond an int", "toInput", 2147483648.0}, {"no fromInputNode", "fromInputNode", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ofJson json = written;
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        Connection read;
        // fromId is preset so the test can see that a refusal leaves it as it was.
        read.fromId = "untouched";
        EXPECT_FALSE(readConnection(json, read));
        EXPECT_EQ(read.fromId, "untouched");
    }
    Connection read;
    // An array holding a valid record is still refused, since only an object is read.
    EXPECT_FALSE(readConnection(ofJson::array({written}), read)) << "not an object";
}

TEST(SetFileRecords, AnEndpointEntryReadsItsPortAndAPositionOnlyWhenBothCoordinatesRead) {
    const ofJson written = EndpointEntry{"osc:127.0.0.1:47612", glm::vec2(0.85f, 0.25f)};
    // 0.85f is not exact in binary; widened to a double it prints as 0.8500000238418579 and reads
    // back as the same float.
    EXPECT_EQ(written.dump(), R"({"port":"osc:127.0.0.1:47612","x":0.8500000238418579,"y":0.25})");
    EndpointEntry read;
    ASSERT_TRUE(readEndpointEntry(written, read));
    EXPECT_EQ(read.port, "osc:127.0.0.1:47612");
    ASSERT_TRUE(read.position.has_value());
    EXPECT_EQ(*read.position, glm::vec2(0.85f, 0.25f));
    // A missing y, a string x, or an x of 1e39, beyond a float's range, each drop the position
    // while the entry and its port are still read.
    for (const ofJson& partial : {ofJson{{"port", "in:Keys"}, {"x", 0.1}},
                                  ofJson{{"port", "in:Keys"}, {"x", "left"}, {"y", 0.1}},
                                  ofJson{{"port", "in:Keys"}, {"x", 1e39}, {"y", 0.1}}}) {
        SCOPED_TRACE(partial.dump());
        ASSERT_TRUE(readEndpointEntry(partial, read));
        EXPECT_EQ(read.port, "in:Keys");
        EXPECT_FALSE(read.position.has_value());
    }
    read.port = "untouched";
    // A numeric port, no port, or a bare string in place of an object each refuse the entry, and
    // port keeps its preset value.
    for (const ofJson& bad : {ofJson{{"port", 9000}, {"x", 0}, {"y", 0}},
                              ofJson{{"x", 0}, {"y", 0}}, ofJson("osc:9000")}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_FALSE(readEndpointEntry(bad, read));
        EXPECT_EQ(read.port, "untouched");
    }
}

TEST(SetFileRecords, AnOscOutputEntryHoldsItsAddressFormOnlyWhenItIsFull) {
    // Compatible, the form of every set stored before: the entry is written
    // as it always was.
    const ofJson compatible = EndpointEntry{"osc:127.0.0.1:47612", glm::vec2(0.75f, 0.5f)};
    EXPECT_EQ(compatible.dump(), R"({"port":"osc:127.0.0.1:47612","x":0.75,"y":0.5})");
    EndpointEntry read;
    // Preset to full, so reading an entry without the key must set compatible rather than leave
    // the field alone.
    read.addressForm = OscAddressForm::full;
    ASSERT_TRUE(readEndpointEntry(compatible, read));
    EXPECT_EQ(read.addressForm, OscAddressForm::compatible) << "no key reads as compatible";

    const ofJson full =
        EndpointEntry{"osc:127.0.0.1:47612", glm::vec2(0.75f, 0.5f), OscAddressForm::full};
    EXPECT_EQ(full.dump(), R"({"address":"full","port":"osc:127.0.0.1:47612","x":0.75,"y":0.5})");
    ASSERT_TRUE(readEndpointEntry(full, read));
    EXPECT_EQ(read.addressForm, OscAddressForm::full);
    ofJson named = compatible;
    named["address"] = "compatible";
    read.addressForm = OscAddressForm::full;
    ASSERT_TRUE(readEndpointEntry(named, read));
    EXPECT_EQ(read.addressForm, OscAddressForm::compatible);

    // Only the exact strings "full" and "compatible" are read; a capitalised, empty, numeric,
    // boolean or null value refuses the whole entry.
    for (const ofJson& form : {ofJson("Full"), ofJson(""), ofJson(1), ofJson(true), ofJson()}) {
        SCOPED_TRACE(form.dump());
        ofJson bad = full;
        bad["address"] = form;
        read.port = "untouched";
        EXPECT_FALSE(readEndpointEntry(bad, read));
        EXPECT_EQ(read.port, "untouched");
    }
}

TEST(SetFileRecords, AnOscOutputEntryHoldsItsRateLimitAndOnlyChangesOnlyWhenTheyHoldSomethingBack) {
    const EndpointEntry plain{"osc:127.0.0.1:47612", glm::vec2(0.75f, 0.5f)};
    const ofJson asBefore = plain;
    EXPECT_EQ(asBefore.dump(), R"({"port":"osc:127.0.0.1:47612","x":0.75,"y":0.5})");
    EndpointEntry read;
    // Preset to values that hold something back, so reading an entry without the keys must reset
    // them.
    read.oscOptions = {25, true};
    ASSERT_TRUE(readEndpointEntry(asBefore, read));
    EXPECT_EQ(read.oscOptions, OscOutputOptions{}) << "no keys read as letting everything through";

    EndpointEntry held = plain;
    held.oscOptions = {12.5, true};
    const ofJson both = held;
    EXPECT_EQ(
        both.dump(),
        R"({"onlyChanges":true,"port":"osc:127.0.0.1:47612","rateLimit":12.5,"x":0.75,"y":0.5})");
    ASSERT_TRUE(readEndpointEntry(both, read));
    EXPECT_EQ(read.oscOptions, held.oscOptions);

    // Written out in full, the values that hold nothing back read as absent.
    ofJson spelled = asBefore;
    spelled["rateLimit"] = 0;
    spelled["onlyChanges"] = false;
    read.oscOptions = {25, true};
    ASSERT_TRUE(readEndpointEntry(spelled, read));
    EXPECT_EQ(read.oscOptions, OscOutputOptions{});
    // Written again, the read entry has only the original four keys, so a rate of zero and
    // onlyChanges false are never written.
    EXPECT_EQ(ofJson(read).dump(), asBefore.dump());

    struct Bad {
        const char* key;
        ofJson value;
    };
    // A rate below zero, above kMaxRateLimit, of the wrong type, null or NaN, and an onlyChanges
    // that is not a boolean, are each refused.
    const Bad bad[] = {
        {"rateLimit", -1},         {"rateLimit", OscOutputOptions::kMaxRateLimit + 1},
        {"rateLimit", "10"},       {"rateLimit", true},
        {"rateLimit", ofJson()},   {"rateLimit", std::numeric_limits<double>::quiet_NaN()},
        {"onlyChanges", 1},        {"onlyChanges", "true"},
        {"onlyChanges", ofJson()},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(std::string(b.key) + " " + b.value.dump());
        ofJson entry = both;
        entry[b.key] = b.value;
        // The reset makes the check below show that a refused entry leaves oscOptions at its
        // default rather than taking the values of both.
        read = EndpointEntry{};
        read.port = "untouched";
        EXPECT_FALSE(readEndpointEntry(entry, read));
        EXPECT_EQ(read.port, "untouched");
        EXPECT_EQ(read.oscOptions, OscOutputOptions{});
    }
}
