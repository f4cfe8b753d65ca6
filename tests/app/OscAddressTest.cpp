// The addresses single values leave OSC outputs under, in both forms: keys
// of modules and of MIDI inputs, with the names users give parameters.

#include <gtest/gtest.h>

#include <set>

#include "OscAddress.h"

namespace {

struct Case {
    const char* key;
    const char* full;
    const char* compatible;
};

// Keys as the routing makes them: a module's node name, "/" and the value's
// name; a MIDI input's cleaned port name, "/", channel and "/" control.
const Case cases[] = {
    // Two parameters learned from MIDI, and the same one of another kind
    // with the same id: one compatible address for all three.
    {"interpolate/1/1/7", "/interpolate/1/1/7", "channel1/control1"},
    {"interpolate/1/1/9", "/interpolate/1/1/9", "channel1/control1"},
    {"trigger/1/1/7", "/trigger/1/1/7", "channel1/control1"},
    {"interpolate/2/cutoff", "/interpolate/2/cutoff", "channel2/controlcutoff"},
    {"interpolate/1/x", "/interpolate/1/x", "channel1/controlx"},
    {"gesture/12/3/64", "/gesture/12/3/64", "channel12/control3"},
    // Typed names with spaces and the characters an address reserves.
    {"draw/3/filter cut", "/draw/3/filter_cut", "channel3/controlfilter cut"},
    {"trigger/2/a#b*c,d?e[f]g{h}", "/trigger/2/a_b_c_d_e_f_g_h_",
     "channel2/controla#b*c,d?e[f]g{h}"},
    {"concatenate/1/größe", "/concatenate/1/größe", "channel1/controlgröße"},
    // MIDI keys: the port name has lost its spaces and "/" already.
    {"KeysUSB1/1/7", "/KeysUSB1/1/7", "channel1/control7"},
    {"KeysUSB1/16/127", "/KeysUSB1/16/127", "channel16/control127"},
    {"orvanekeys:e2ecc1/1/7", "/orvanekeys:e2ecc1/1/7", "channel1/control7"},
    {"Pad#2[A]/3/0", "/Pad_2_A_/3/0", "channel3/control0"},
};

}  // namespace

TEST(OscAddress, KeysOfModulesAndMidiInputsTakeBothForms) {
    // The routing's scratch text, replaced whole each time.
    std::string scratch = "a longer text left from the value before";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        formatOscAddress(OscAddressForm::full, c.key, scratch);
        EXPECT_EQ(scratch, c.full);
        formatOscAddress(OscAddressForm::compatible, c.key, scratch);
        EXPECT_EQ(scratch, c.compatible);
    }
}

TEST(OscAddress, FullAddressesBeginWithASlashHoldNoReservedCharacterAndTellKeysApart) {
    std::set<std::string> addresses, compatible;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string address = formatOscAddress(OscAddressForm::full, c.key);
        ASSERT_FALSE(address.empty());
        EXPECT_EQ(address[0], '/');
        EXPECT_EQ(address.find_first_of(" #*,?[]{}"), std::string::npos);
        addresses.insert(address);
        compatible.insert(formatOscAddress(OscAddressForm::compatible, c.key));
    }
    EXPECT_EQ(addresses.size(), std::size(cases)) << "two keys share a full address";
    EXPECT_LT(compatible.size(), std::size(cases)) << "the collisions the full form ends";
}

TEST(OscAddress, FormsAreNamedAsSetFilesHoldThem) {
    for (OscAddressForm form : {OscAddressForm::full, OscAddressForm::compatible})
        EXPECT_EQ(parseOscAddressForm(oscAddressFormName(form)), form);
    EXPECT_EQ(oscAddressFormName(OscAddressForm::full), "full");
    EXPECT_EQ(oscAddressFormName(OscAddressForm::compatible), "compatible");
    for (const char* other : {"", "Full", "full ", "short", "channel"})
        EXPECT_FALSE(parseOscAddressForm(other).has_value()) << other;
}
