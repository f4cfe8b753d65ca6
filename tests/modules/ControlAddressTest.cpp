// Control keys, source keys and control addresses taken apart and put
// together again: every form the pages and the routing make, the looser
// texts the pages take today, and the texts that name nothing.

#include <gtest/gtest.h>

#include "ControlAddress.h"

namespace {

using Address = ControlAddress;

// One text and the address it must parse to. Formatting that address must give the same text back,
// so a single table checks both directions.
struct AddressForm {
    const char* text;
    Address address;
};

// A looser text that pages also accept, the address read from it, and the canonical text that
// formatting gives back. The canonical text differs from the input whenever trailing parts are
// dropped or digits are read loosely.
struct AddressReading {
    const char* text;
    Address address;
    const char* canonical;
};

}  // namespace

TEST(ControlAddress, EveryFormOfAddressRoundTripsThroughParseAndFormat) {
    // Point numbers run up to 2147483647, the largest int, which still round-trips. One more is
    // refused further down.
    const AddressForm forms[] = {
        {"active", Address::active()},
        {"radius", Address::radius()},
        {"control/x", Address::control("x")},
        {"control/y", Address::control("y")},
        // An axis no page moves is still an address: a map page sets its
        // position unchanged.
        {"control/z", Address::control("z")},
        {"point/0/x", Address::pointAxis(0, "x")},
        {"point/3/y", Address::pointAxis(3, "y")},
        {"point/2147483647/x", Address::pointAxis(2147483647, "x")},
        {"point/3/z", Address::pointAxis(3, "z")},
        {"transport/scrub", Address::transport("scrub")},
        {"transport/record", Address::transport("record")},
        {"transport/next", Address::transport("next")},
        {"transport/previous", Address::transport("previous")},
        {"transport/random", Address::transport("random")},
        {"transport/play", Address::transport("play")},
        {"transport/stop", Address::transport("stop")},
        {"trigger/mode", Address::trigger("mode")},
        {"trigger/period", Address::trigger("period")},
        {"trigger/farthest-first", Address::trigger("farthest-first")},
        {"glide/time", Address::glide("time")},
        {"glide/curve", Address::glide("curve")},
        // A lock's parameter is a source key, "/" and all.
        {"lock/1/7", Address::lock("1/7")},
        {"lock/16/127", Address::lock("16/127")},
        {"lock/name", Address::lock("name")},
    };
    // ASSERT_TRUE returns from the whole test on the first refused form, so later forms go
    // unchecked until it passes. SCOPED_TRACE names the text that failed.
    for (const AddressForm& f : forms) {
        SCOPED_TRACE(f.text);
        std::optional<Address> address = parseControlAddress(f.text);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(*address, f.address);
        // Formatting must give back the exact text, so every form in the table must already be
        // canonical.
        EXPECT_EQ(formatControlAddress(*address), f.text);
    }
}

// Parse then format is not the identity for these texts. For example, "point/007/y" reads point 7
// and formats as "point/7/y", and "control/y/extra" loses its third part.
TEST(ControlAddress, PagesReadAnAddressByItsLeadingPartsAndPassOverTheRest) {
    // "point/-/x" reads as point 0 because a lone minus has no digits after it. "point/-1/x" is
    // refused in the next test.
    const AddressReading readings[] = {
        {"active/x", Address::active(), "active"},
        {"radius/1", Address::radius(), "radius"},
        {"control/x/", Address::control("x"), "control/x"},
        {"control/y/extra", Address::control("y"), "control/y"},
        {"control/", Address::control(""), "control/"},
        {"point/3/y/extra", Address::pointAxis(3, "y"), "point/3/y"},
        // A point number is the part's leading digits; none is point 0.
        {"point/3a/x", Address::pointAxis(3, "x"), "point/3/x"},
        {"point/007/y", Address::pointAxis(7, "y"), "point/7/y"},
        {"point/x1/x", Address::pointAxis(0, "x"), "point/0/x"},
        {"point//x", Address::pointAxis(0, "x"), "point/0/x"},
        {"point/-/x", Address::pointAxis(0, "x"), "point/0/x"},
        {"point/3/", Address::pointAxis(3, ""), "point/3/"},
        {"transport/play/1", Address::transport("play"), "transport/play"},
        {"trigger/chance/2", Address::trigger("chance"), "trigger/chance"},
        {"glide/time/x", Address::glide("time"), "glide/time"},
    };
    for (const AddressReading& r : readings) {
        SCOPED_TRACE(r.text);
        std::optional<Address> address = parseControlAddress(r.text);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(*address, r.address);
        EXPECT_EQ(formatControlAddress(*address), r.canonical);
    }
}

// Each of these texts must give an empty optional, not a default address. This covers heads
// missing their required part, negative or out-of-range point numbers, case and whitespace
// variants, and full OSC paths that still carry a routing head.
TEST(ControlAddress, TextsOfNoAddressFormAreRefused) {
    // "point/2147483648/x" is one past the largest int and must be refused rather than read as a
    // wrapped negative number.
    for (const char* text : {
             "",
             "/",
             "control",    // no axis
             "transport",  // no action
             "trigger",    // no setting
             "glide",      // no setting
             "lock",       // no parameter
             "point",
             "point/3",               // no axis
             "point/-1/x",            // a negative number names no point
             "point/-12a/y",          //
             "point/2147483648/x",    // beyond an int: it must not wrap round
             "point/99999999999/x",   //
             "Active",                // heads are matched exactly
             " active",               //
             "activex",               //
             "/control/x",            // the routing's head is cut off first
             "global/control/x",      //
             "interpolate/1/active",  //
             "slider/x",              // a control key, not an address
             "unknown/x",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseControlAddress(text).has_value());
    }
}

// The global form is "/global/" followed by the formatted address, so active gives
// "/global/active".
TEST(ControlAddress, TheGlobalHeadGoesBeforeTheAddress) {
    EXPECT_EQ(formatGlobalAddress(Address::control("x")), "/global/control/x");
    EXPECT_EQ(formatGlobalAddress(Address::control("y")), "/global/control/y");
    EXPECT_EQ(formatGlobalAddress(Address::active()), "/global/active");
}

// routedControlAddress keeps what follows "/global/" or "/" plus the node name and "/", and gives
// nullopt otherwise. The node name must match a whole part, so "/interpolate/12/..." is not
// delivered to "interpolate/1" and "/interpolate/1/..." is not delivered to "interpolate/12".
TEST(ControlAddress, RoutingCutsTheGlobalHeadOrTheModulesOwnNode) {
    struct Case {
        const char* oscAddress;
        const char* nodeName;
        // nullopt means the OSC address belongs neither to the global head nor to this node.
        std::optional<std::string_view> delivered;
    };
    // Worked case: "/global/" is cut from "/global/point/2/y", and "point/2/y" is delivered to any
    // node. "/global" without the trailing "/" is delivered as "global", its text after the first
    // character.
    const Case cases[] = {
        {"/global/control/x", "noise/1", "control/x"},
        {"/global/point/2/y", "interpolate/4", "point/2/y"},
        {"/interpolate/1/control/y", "interpolate/1", "control/y"},
        {"/draw/12/active", "draw/12", "active"},
        {"/interpolate/1/control/y", "interpolate/2", std::nullopt},
        {"/interpolate/12/control/y", "interpolate/1", std::nullopt},
        {"/interpolate/1/control/y", "interpolate/12", std::nullopt},
        {"/trigger/1/active", "interpolate/1", std::nullopt},
        {"/other/control/x", "noise/1", std::nullopt},
        {"/globals/control/x", "noise/1", std::nullopt},
        {"/control/x", "noise/1", std::nullopt},
        {"", "noise/1", std::nullopt},
        // A head with nothing after it is delivered as it stands.
        {"/global", "noise/1", "global"},
        {"/global/", "noise/1", ""},
        {"/interpolate/1", "interpolate/1", "interpolate/1"},
        {"/interpolate/1/", "interpolate/1", ""},
        // The first character is passed over whatever it is.
        {"xglobal/active", "noise/1", "active"},
    };
    for (const Case& c : cases) {
        // The same OSC address is tried against several nodes, so the trace joins both inputs.
        SCOPED_TRACE(std::string(c.oscAddress) + " to " + c.nodeName);
        // The result is compared as an optional, so an unexpected delivery and a missing one both
        // fail.
        EXPECT_EQ(routedControlAddress(c.oscAddress, c.nodeName), c.delivered);
    }
}

// A control key is a kind (toggle, slider or button) and a name. The name is everything after the
// first "/", spaces, further slashes and emptiness included.
TEST(ControlKey, EveryFormOfControlKeyRoundTripsThroughParseAndFormat) {
    struct Form {
        const char* text;
        ControlKey key;
    };
    const Form forms[] = {
        {"toggle/active", ControlKey::toggle("active")},
        {"toggle/Record", ControlKey::toggle("Record")},
        {"slider/Radius", ControlKey::slider("Radius")},
        {"slider/center y", ControlKey::slider("center y")},
        {"button/Next", ControlKey::button("Next")},
        // The name is all that follows the first "/".
        {"slider/1/20", ControlKey::slider("1/20")},
        {"toggle/", ControlKey::toggle("")},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.text);
        std::optional<ControlKey> key = parseControlKey(f.text);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key, f.key);
        EXPECT_EQ(formatControlKey(*key), f.text);
    }
}

// Kinds are matched exactly and need their "/". Address texts such as "control/x" are not control
// keys.
TEST(ControlKey, TextsOfNoControlKeyFormAreRefused) {
    for (const char* text : {"", "toggle", "slider", "/active", "Toggle/active", "sliders/x",
                             "dropdown/x", "control/x", "active"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseControlKey(text).has_value());
    }
}

// A source key holds its two parts as text, so "01" stays "01" and is not read as the number 1. A
// third part is dropped when reading.
TEST(SourceKey, SourceKeysKeepTheirFirstTwoPartsAsWritten) {
    struct Reading {
        const char* text;
        SourceKey key;
        const char* canonical;
    };
    const Reading readings[] = {
        {"1/7", {"1", "7"}, "1/7"},
        {"16/127", {"16", "127"}, "16/127"},
        {"0/0", {"0", "0"}, "0/0"},
        // Stored text is kept as it is; the part after a second "/" is not.
        {"01/a", {"01", "a"}, "01/a"},
        {"1/7/9", {"1", "7"}, "1/7"},
        {"/", {"", ""}, "/"},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.text);
        std::optional<SourceKey> key = parseSourceKey(r.text);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key, r.key);
        EXPECT_EQ(formatSourceKey(*key), r.canonical);
    }
    // A text needs at least one "/" to be a source key. "/" alone is taken, as two empty parts.
    for (const char* text : {"", "17", "ch1cc7"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseSourceKey(text).has_value());
    }
    // SourceKey::of builds the parts from numbers, so 1 and 7 format as "1/7".
    EXPECT_EQ(formatSourceKey(SourceKey::of(1, 7)), "1/7");
    // The label puts "ch" before the first part and "cc" before the second, so 3 and 64 give
    // "ch3/cc64". An empty second part leaves a bare "cc".
    EXPECT_EQ(sourceLabel(SourceKey::of(3, 64)), "ch3/cc64");
    EXPECT_EQ(sourceLabel({"1", ""}), "ch1/cc");
}
