// The rule that picks the MIDI output a module's feedback goes to, on its
// own: through JACK a controller's input and output never share a name, so
// the real ports reach only the page's choice (app_midi_feedback_tests);
// the matching of an input's device to an output of its name is pinned
// down here.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Router.h"

TEST(FeedbackOutput, GoesToTheFirstConnectedInputsOwnOutputElseToThePagesChoiceWhenOpen) {
    struct Case {
        const char* what;
        std::vector<std::string> inputs;  // connected, in connection order
        std::string chosen;
        std::set<std::string> open;  // devices whose output is open
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"nothing connected, nothing chosen", {}, "", {"keys"}, std::nullopt},
        {"an input with its own output", {"keys"}, "", {"keys"}, "keys"},
        {"its own output before the page's choice", {"keys"}, "pads", {"keys", "pads"}, "keys"},
        {"an input without an output of its name", {"keys"}, "pads", {"pads"}, "pads"},
        {"its output not open (still opening)", {"keys"}, "", {}, std::nullopt},
        {"the first input whose output is open", {"a", "b", "c"}, "", {"c", "b"}, "b"},
        {"an input listed twice", {"a", "a"}, "", {"a"}, "a"},
        {"the choice not open", {}, "pads", {"keys"}, std::nullopt},
        {"only the choice", {}, "pads", {"pads"}, "pads"},
        {"names match whole, not in part", {"keys"}, "", {"keys 2", "key", "Keys"}, std::nullopt},
        {"an empty choice is none even with an open output of no name", {}, "", {""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> asked;
        std::optional<std::string_view> picked =
            pickFeedbackOutput(c.inputs, c.chosen, [&](std::string_view device) {
                asked.emplace_back(device);
                return c.open.count(std::string(device)) > 0;
            });
        EXPECT_EQ(picked.has_value(), c.expected.has_value());
        if (picked && c.expected) EXPECT_EQ(*picked, *c.expected);
        // It asks for no device beyond the one it picks.
        if (picked) EXPECT_EQ(asked.back(), *picked);
    }
}
