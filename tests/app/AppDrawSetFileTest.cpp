// A set holding a Draw module: saved as the golden file, loaded back and
// saved again to the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "FileText.h"
#include "TempFolder.h"
#include "ofSystemUtils.h"

namespace {

// The golden file names its images under this placeholder for the test
// data's image folder.
const std::string imagesToken = "@IMAGES@";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Two images of the test data, one continuous and one in trigger mode, and
// an image that is not there (its grey stand-in keeps the path).
ofJson drawData(const std::string& images) {
    return {
        {"active", true},
        // As the golden file holds it: the page writes a radius it read
        // back as it was (a radius of its own, 0.02, it writes as 0.02).
        {"radius", 0.019999999552965164},
        {"features", {"a", "b"}},
        {"selected", {"a", "b"}},
        {"points",
         {{{"pos", {{"x", 0.0}, {"y", 0.0}}},
           {"width", 96},
           {"height", 32},
           {"trigger", false},
           {"image_path", images + "/draw-bands.png"},
           {"parameters", {{"1/10", 0.5}, {"1/11", 1.0}}},
           {"features", {{"a", 0.125}, {"b", 0.25}}}},
          {{"pos", {{"x", 0.0}, {"y", 0.0}}},
           {"width", 128},
           {"height", 16},
           {"trigger", true},
           {"image_path", images + "/draw-halves.png"},
           {"parameters", {{"2/20", 0.75}}},
           {"features", {{"a", 0.5}, {"b", 0.625}}}},
          {{"pos", {{"x", 0.0}, {"y", 0.0}}},
           {"width", 50},
           {"height", 60},
           {"trigger", false},
           {"image_path", "missing/gone.png"},
           {"features", {{"a", 0.75}, {"b", 0.875}}}}}},
        {"midi", {{{"name", "slider/x"}, {"value", "1/7"}}}},
    };
}

}  // namespace

TEST(DrawSetFile, ASetWithADrawModuleSavesAsTheGoldenFileAndLoadsBackToTheSameBytes) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    const std::string images = (std::filesystem::path(ORVANE_TEST_DATA) / "images").string();
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("draw", 0.5f, 0.5f);
    app.graph.modules()[0]->node().setPosition(0.5f, 0.25f);
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(drawData(images)));
    app.addOscIn("47651", 0.125f, 0.5f);
    app.addOscOut("127.0.0.1", "47652", 0.75f, 0.5f);
    app.graph.connect(edge("osc:47651", "draw/1", true, false));
    app.graph.connect(edge("draw/1", "osc:127.0.0.1:47652", false, true));
    {
        DialogAnswer answer(dir / "draw.vrk");
        app.saveSet();
    }
    const std::string written = readFile(dir / "draw.vrk");

    const std::filesystem::path golden = std::filesystem::path(ORVANE_TEST_DATA) / "sets/draw.vrk";
    // Set ORVANE_WRITE_GOLDEN=1 to write the golden file anew, on purpose.
    if (std::getenv("ORVANE_WRITE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << replaceAll(written, images, imagesToken);
    const std::string expected = replaceAll(readFile(golden), imagesToken, images);
    ASSERT_EQ(written, expected);

    std::ofstream(dir / "golden.vrk", std::ios::binary) << expected;
    {
        DialogAnswer answer(dir / "golden.vrk");
        app.loadSet();
    }
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"draw/1"}));
    EXPECT_EQ(app.graph.connections().size(), 2u);
    {
        DialogAnswer answer(dir / "again.vrk");
        app.saveSet();
    }
    EXPECT_EQ(readFile(dir / "again.vrk"), written);
}
