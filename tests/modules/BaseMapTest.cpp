/*
 * Tests Point, PointFeatures, BaseMap and the free helpers normalizePositions, normalizeInRect and
 * selectionLabelText, driving BaseMap through TestMap, a subclass with no drawing. Most tests are
 * tables of cases, each run under SCOPED_TRACE so a failure names its case. Tests that read the
 * clock pin it with HeldClock, whose destructor removes the override again.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <string>
#include <vector>

#include "BaseMap.h"
#include "ofTime.h"

namespace {

// The smallest map: the common operations without drawing resources.
class TestMap : public BaseMap<Point> {
  public:
    // Stores only the size; an unset map keeps the default of 100 by 100 checked below.
    void setup(int w, int h) override {
        width = w;
        height = h;
    }
    void update() override {}
    void draw(int, int, int, int, ofTrueTypeFont&) override {}
    using BaseMap::selectionLabelShown;
};

// The map is returned by value, so each test gets its own points.
TestMap withPointsAt(std::initializer_list<glm::vec2> positions) {
    TestMap map;
    for (auto p : positions)
        map.addPoint(Point(p));
    // addPoint sets dirty; clearing it here lets a test see whether its own later call sets it
    // again.
    map.dirty = false;
    return map;
}

// Holds the clock at a value for the length of a test.
struct HeldClock {
    // Sets an elapsed-time override that ofTime's clock reads until the destructor clears it.
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

}  // namespace

// A default Point sits at (-1, -1), and any name it lacks reads as -1.
TEST(Point, MissingParametersAndFeaturesReadAsMinusOneAndSettingAddsThem) {
    Point p;
    EXPECT_EQ(p.getPosition(), glm::vec2(-1, -1));
    EXPECT_EQ(p.getParameter("a"), -1);
    EXPECT_EQ(p.getFeature("f"), -1);
    EXPECT_FALSE(p.hasParameter("a"));
    p.setParameter("a", 0.25f);
    p.setFeature("f", 3);
    EXPECT_TRUE(p.hasParameter("a"));
    EXPECT_EQ(p.getParameter("a"), 0.25f);
    EXPECT_EQ(p.getFeature("f"), 3);
    p.removeParameter("a");
    // Removing a name that was never set is allowed and changes nothing.
    p.removeParameter("never there");
    EXPECT_FALSE(p.hasParameter("a"));

    // A copy keeps position and name; this point was given no parameters, so the copy has none.
    Point placed(glm::vec2(0.2f, 0.7f));
    placed.setName("unit.wav");
    Point copy = placed;
    EXPECT_EQ(copy.getPosition(), glm::vec2(0.2f, 0.7f));
    EXPECT_EQ(copy.getName(), "unit.wav");
    EXPECT_TRUE(copy.getParameters().empty());
}

TEST(Point, ReadsBackAsWrittenAndIsRefusedWholeWhenANeededValueDoesNotRead) {
    Point p(glm::vec2(0.25f, 0.5f));
    p.setParameter("1/7", 0.75f);
    p.setFeature("centroid", 1200);
    const ofJson json = p;
    // Keys come out sorted by name, and the feature is written as a float (1200.0) even though it
    // was set from an integer.
    EXPECT_EQ(json.dump(), R"({"features":{"centroid":1200.0},"parameters":{"1/7":0.75},)"
                           R"("pos":{"x":0.25,"y":0.5}})");
    const std::vector<std::string> parameters{"1/7"}, features{"centroid"};
    Point read;
    ASSERT_TRUE(readPoint(json, parameters, &features, read));
    EXPECT_EQ(read.getPosition(), p.getPosition());
    EXPECT_EQ(read.parameters, p.parameters);
    EXPECT_EQ(read.features, p.features);
    // Names that are not asked for are not read.
    ASSERT_TRUE(readPoint(json, {}, nullptr, read = Point()));
    EXPECT_TRUE(read.parameters.empty());
    // With no parameters or features, only "pos" is written.
    EXPECT_EQ(ofJson(Point(glm::vec2(0, 1))).dump(), R"({"pos":{"x":0.0,"y":1.0}})");

    // Each input lacks a needed value or has one that does not read as a float: y missing, pos as
    // an array, y of 1e39 beyond the float range, a parameter given as a string, the asked-for
    // "1/7" absent, and a top-level array.
    for (const char* bad : {R"({"pos": {"x": 0.5}})", R"({"pos": [0.5, 0.5]})",
                            R"({"pos": {"x": 0.5, "y": 1e39}, "parameters": {"1/7": 1}})",
                            R"({"pos": {"x": 0.5, "y": 0.5}, "parameters": {"1/7": "1"}})",
                            R"({"pos": {"x": 0.5, "y": 0.5}, "parameters": {}})", "[]"}) {
        SCOPED_TRACE(bad);
        // Preset to a known position so that any partial write would show.
        Point untouched(glm::vec2(0.1f, 0.1f));
        EXPECT_FALSE(readPoint(ofJson::parse(bad), parameters, nullptr, untouched));
        EXPECT_EQ(untouched.getPosition(), glm::vec2(0.1f, 0.1f));
        EXPECT_TRUE(untouched.parameters.empty());
    }
}

// A point's features hold, iterate, compare and write as the map of names
// to values they stand for, through every edit a page makes: names set in
// any order, set again, added where already there, and removed.
TEST(Point, FeaturesBehaveAsAMapOfNamesToValues) {
    // One edit made the same way to a std::map and to PointFeatures.
    struct Step {
        enum { set, emplace, erase } kind;
        std::string name;
        float value;
    };
    // The steps add names out of order through an end hint, emplace "m" again (which keeps 1, as
    // std::map does), set "m" to 5, use the empty name and the capital "B" (which sorts before
    // lowercase names), and erase a name that is absent.
    const std::vector<Step> steps = {
        {Step::set, "m", 1},         {Step::set, "b", 2},
        {Step::emplace, "z", 3},     {Step::emplace, "a", 4},
        {Step::emplace, "m", 9},     {Step::set, "m", 5},
        {Step::set, "", 6},          {Step::erase, "b", 0},
        {Step::erase, "nothing", 0}, {Step::emplace, "single-file-position", 7},
        {Step::set, "B", 8},         {Step::erase, "z", 0},
        {Step::emplace, "zz", 10},
    };
    std::map<std::string, float> map;
    PointFeatures features;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        switch (step.kind) {
            case Step::set:
                map[step.name] = step.value;
                features[step.name] = step.value;
                break;
            case Step::emplace:
                map.emplace_hint(map.end(), step.name, step.value);
                features.emplace_hint(features.end(), step.name, step.value);
                break;
            case Step::erase:
                // erase returns 1 when the name was there and 0 when not, in both containers.
                EXPECT_EQ(features.erase(step.name), map.erase(step.name));
                break;
        }
        // Checked after every step, both by operator== and by conversion to std::map.
        EXPECT_TRUE(features == map);
        EXPECT_EQ((std::map<std::string, float>(features)), map);
        EXPECT_EQ(features.size(), map.size());
        // Probes include "q", never set, and "", which is set.
        for (const char* name : {"a", "b", "m", "z", "", "q"}) {
            EXPECT_EQ(features.count(name), map.count(name)) << name;
            if (map.count(name))
                EXPECT_EQ(features.find(name)->second, map.at(name));
            else
                EXPECT_TRUE(features.find(name) == features.end());
        }
        // The JSON must match std::map's too, which fixes the order of keys by name.
        EXPECT_EQ(ofJson(features).dump(), ofJson(map).dump());
    }
    EXPECT_EQ(PointFeatures(map), features);
    EXPECT_FALSE(PointFeatures() == features);
    features.clear();
    EXPECT_TRUE(features.empty());
    EXPECT_EQ(ofJson(features).dump(), ofJson(std::map<std::string, float>()).dump());
}

// Checks the defaults; the palette spot checks are at indices 0, 6, 12 and 19, and every entry
// must be opaque.
TEST(BaseMap, StartsWithTheDocumentedFieldsAndTwentyColourPalette) {
    TestMap map;
    EXPECT_TRUE(map.points.empty());
    EXPECT_FALSE(map.dirty || map.highlight || map.active);
    EXPECT_EQ(map.driftSpeed, 0);
    EXPECT_EQ(map.width, 100);
    EXPECT_EQ(map.height, 100);
    EXPECT_EQ(map.selected, -1);
    EXPECT_EQ(map.selectTime, 0);
    ASSERT_EQ(map.palette.size(), 20u);
    EXPECT_EQ(map.palette[0], ofColor(207, 42, 42));
    EXPECT_EQ(map.palette[6], ofColor(255, 158, 77));
    EXPECT_EQ(map.palette[12], ofColor(37, 139, 139));
    EXPECT_EQ(map.palette[19], ofColor(14, 93, 14));
    for (const auto& c : map.palette)
        EXPECT_EQ(c.a, 255);
}

// Cases: an exact match at index 1 gives distance 0; (0.5, 0.5) is 0.1 from both points and keeps
// index 0; a lone point at (0.9, 0.9) is sqrt(0.81 + 0.81), about 1.273, from the origin; an empty
// map gives index -1 and distance 0.
TEST(BaseMap, NearestKeepsTheEarlierPointOnTiesAndAcceptsDistanceZero) {
    struct Case {
        std::vector<glm::vec2> points;
        glm::vec2 query;
        float index, distance;
    };
    const Case cases[] = {
        {{{0.3f, 0}, {0, 0}, {0, 0.2f}}, {0, 0}, 1, 0},
        {{{0.4f, 0.5f}, {0.6f, 0.5f}}, {0.5f, 0.5f}, 0, 0.1f},
        {{{0.9f, 0.9f}}, {0, 0}, 0, std::sqrt(2 * 0.81f)},
        {{}, {0.5f, 0.5f}, -1, 0},
    };
    for (const auto& c : cases) {
        TestMap map;
        for (auto p : c.points)
            map.addPoint(Point(p));
        // With select false, nearest only answers and leaves selected as it was.
        auto [index, distance] = map.nearest(c.query, false);
        EXPECT_EQ(index, c.index);
        EXPECT_NEAR(distance, c.distance, 1e-6f);
        EXPECT_EQ(map.selected, -1) << "no selection without select";
    }
}

// (0.7, 0.9) is about 0.141 from (0.8, 0.8) and 1 from (0.1, 0.1), so index 1 is chosen and
// stamped with the held clock of 4321.
TEST(BaseMap, NearestWithSelectStoresTheIndexAndTheClock) {
    HeldClock clock(4321);
    TestMap map = withPointsAt({{0.1f, 0.1f}, {0.8f, 0.8f}});
    map.nearest({0.7f, 0.9f}, true);
    EXPECT_EQ(map.selected, 1);
    EXPECT_EQ(map.selectTime, 4321);

    // On an empty map, selecting sets selected to -1 even though it held 3.
    TestMap empty;
    empty.selected = 3;
    empty.nearest({0.5f, 0.5f}, true);
    EXPECT_EQ(empty.selected, -1);
}

// addPoint returns the new point's index, here 2; addPointAt returns the count after adding, here
// 4, since its point lands at index 3.
TEST(BaseMap, AddingPointsReturnsTheIndexOrTheCountAndMarksTheMapDirty) {
    TestMap map = withPointsAt({{0, 0}, {1, 1}});
    EXPECT_EQ(map.addPoint(Point({0.5f, 0.5f})), 2);
    EXPECT_TRUE(map.dirty);

    map.dirty = false;
    map.addParameter("1/7", 0.3f);
    EXPECT_EQ(map.addPointAt({0.25f, 0.75f}), 4);
    EXPECT_TRUE(map.dirty);
    EXPECT_EQ(map.points[3].getPosition(), glm::vec2(0.25f, 0.75f));
    // A point made by addPointAt starts with the map's parameter table as its parameters.
    EXPECT_EQ(map.points[3].getParameters(), map.parameterTable);

    Point source({0.1f, 0.2f});
    source.setFeature("pitch", 5);
    // addPointCopy keeps the features of the point it is given.
    map.addPointCopy(source);
    EXPECT_EQ(map.points.size(), 5u);
    EXPECT_EQ(map.points[4].getFeature("pitch"), 5);
}

// addParameter fills in only the points lacking the name, so point 1 keeps its own 0.9.
TEST(BaseMap, AddParameterGivesPointsLackingItTheValueButNeverTouchesAKnownName) {
    TestMap map = withPointsAt({{0, 0}, {1, 1}});
    map.points[1].setParameter("a", 0.9f);
    map.addParameter("a", 0.1f);
    EXPECT_EQ(map.parameterTable.at("a"), 0.1f);
    EXPECT_EQ(map.points[0].getParameter("a"), 0.1f);
    EXPECT_EQ(map.points[1].getParameter("a"), 0.9f) << "a point's own value stays";

    // Already in the table: nothing happens, not even for a point lacking it.
    map.addPointAt({0.5f, 0.5f});
    map.points[2].removeParameter("a");
    map.addParameter("a", 0.7f);
    EXPECT_EQ(map.parameterTable.at("a"), 0.1f);
    EXPECT_FALSE(map.points[2].hasParameter("a"));

    // removeParameter drops the name from the table and from every point.
    map.removeParameter("a");
    EXPECT_TRUE(map.parameterTable.empty());
    for (const auto& p : map.points)
        EXPECT_FALSE(p.hasParameter("a"));
}

// setParameter changes only names already in the table.
TEST(BaseMap, ParameterSettersChangeOnlyWhatTheirRuleAllows) {
    TestMap map = withPointsAt({{0, 0}});
    map.setParameter("x", 1);
    EXPECT_TRUE(map.parameterTable.empty()) << "setParameter adds no name";
    map.addParameter("x", 0);
    map.setParameter("x", 0.5f);
    EXPECT_EQ(map.parameterTable.at("x"), 0.5f);

    // "y" is neither on the point nor in the table, and setPointParameter does not add it.
    map.setPointParameter(0, "y", 1);
    EXPECT_FALSE(map.points[0].hasParameter("y"));
    map.setPointParameter(0, "x", 0.8f);
    EXPECT_EQ(map.points[0].getParameter("x"), 0.8f);

    // IfAbsent leaves the existing 0.8 but does add the missing "y".
    map.setPointParameterIfAbsent(0, "x", 0.1f);
    EXPECT_EQ(map.points[0].getParameter("x"), 0.8f);
    map.setPointParameterIfAbsent(0, "y", 0.2f);
    EXPECT_EQ(map.points[0].getParameter("y"), 0.2f);
}

// -1, 1 (equal to the count) and 1000 all lie outside; each setter ignores them, and getPoint
// returns a default point at (-1, -1).
TEST(BaseMap, IndicesOutsideThePointsChangeNothingAndReadAsADefaultPoint) {
    HeldClock clock(500);
    TestMap map = withPointsAt({{0.2f, 0.2f}});
    map.addParameter("x", 0);
    for (int i : {-1, 1, 1000}) {
        map.setPosition(i, {0.9f, 0.9f});
        map.setPointParameter(i, "x", 1);
        map.setPointParameterIfAbsent(i, "z", 1);
        EXPECT_EQ(map.getPoint(i).getPosition(), glm::vec2(-1, -1));
    }
    EXPECT_FALSE(map.dirty);
    EXPECT_EQ(map.selected, -1);
    EXPECT_EQ(map.points[0].getPosition(), glm::vec2(0.2f, 0.2f));

    // A valid setPosition moves the point, marks the map dirty, and selects that index at the held
    // time of 500.
    map.setPosition(0, {0.6f, 0.4f});
    EXPECT_EQ(map.getPoint(0).getPosition(), glm::vec2(0.6f, 0.4f));
    EXPECT_TRUE(map.dirty);
    EXPECT_EQ(map.selected, 0);
    EXPECT_EQ(map.selectTime, 500);
}

// setAxes refuses a pair with a name outside the feature names, leaving the axes empty and every
// point where it was.
TEST(BaseMap, SetAxesPlacesPointsByTwoFeaturesAndRefusesUnknownNames) {
    TestMap map = withPointsAt({{0.5f, 0.5f}, {0.1f, 0.9f}, {0.3f, 0.3f}});
    map.setFeatureNames({"pitch", "loudness"});
    map.points[0].setFeature("pitch", 10);
    map.points[0].setFeature("loudness", 3);
    map.points[1].setFeature("pitch", 20);
    map.points[1].setFeature("loudness", 1);
    // The third lacks both: it sits at -1 on each axis before rescaling.

    map.setAxes("pitch", "brightness");
    EXPECT_EQ(map.getAxes(), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(map.points[1].getPosition(), glm::vec2(0.1f, 0.9f));

    // Missing features count as -1. Pitch values 10, 20, -1 span 21, giving 11/21, 1, 0; loudness
    // values 3, 1, -1 span 4, giving 1, 0.5, 0.
    map.setAxes("pitch", "loudness");
    EXPECT_EQ(map.getAxes(), std::make_pair(std::string("pitch"), std::string("loudness")));
    EXPECT_NEAR(map.points[0].getPosition().x, 11.0f / 21.0f, 1e-6f);
    EXPECT_NEAR(map.points[0].getPosition().y, 1.0f, 1e-6f);
    EXPECT_NEAR(map.points[1].getPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(map.points[1].getPosition().y, 0.5f, 1e-6f);
    EXPECT_EQ(map.points[2].getPosition(), glm::vec2(0, 0));
}

// Axis 0 is x. No point has "missing", so all x values are 0; the y values 0.4 and 0.6 rescale to
// 0 and 1.
TEST(BaseMap, ArrangeByAParameterNoPointHasPutsThatAxisAtZeroAndRescalesTheOther) {
    TestMap map = withPointsAt({{0.2f, 0.4f}, {0.8f, 0.6f}});
    map.arrangeByParameter(0, "missing");
    EXPECT_EQ(map.points[0].getPosition(), glm::vec2(0, 0));
    EXPECT_EQ(map.points[1].getPosition(), glm::vec2(0, 1));

    TestMap byY = withPointsAt({{0.2f, 0.4f}, {0.8f, 0.6f}, {0.5f, 0.5f}});
    byY.points[0].setParameter("p", 2);
    byY.points[1].setParameter("p", 4);
    byY.arrangeByParameter(1, "p");  // the third counts as 0
    // y values 2, 4 and 0 rescale to 0.5, 1 and 0, and x values 0.2, 0.8 and 0.5 to 0, 1 and 0.5.
    EXPECT_EQ(byY.points[0].getPosition(), glm::vec2(0, 0.5f));
    EXPECT_EQ(byY.points[1].getPosition(), glm::vec2(1, 1));
    EXPECT_EQ(byY.points[2].getPosition(), glm::vec2(0.5f, 0));
}

// Each axis maps to (v - min) / (max - min); an axis whose values are all equal, including a
// single point's, keeps its values.
TEST(NormalizePositions, RescalesEachAxisUnlessAllItsValuesAreEqual) {
    struct Case {
        std::vector<glm::vec2> in, out;
    };
    const Case cases[] = {
        {{}, {}},
        {{{3, -2}}, {{3, -2}}},
        {{{0.5f, 1}, {0.5f, 3}, {0.5f, 2}}, {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}}},
        {{{-1, 10}, {1, 20}, {0, 15}}, {{0, 0}, {1, 1}, {0.5f, 0.5f}}},
        // The span overflows a float; the rescaled values do not.
        {{{-FLT_MAX, 0}, {FLT_MAX, 1}, {0, 0}}, {{0, 0}, {1, 1}, {0.5f, 0}}},
    };
    for (const auto& c : cases) {
        auto out = normalizePositions(c.in);
        ASSERT_EQ(out.size(), c.out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.out[i].x, 1e-6f);
            EXPECT_NEAR(out[i].y, c.out[i].y, 1e-6f);
        }
    }
}

// Each coordinate becomes (p - corner) / size: (150 - 100) / 200 and (150 - 50) / 400 both give
// 0.25; points outside give values outside [0, 1].
TEST(NormalizeInRect, MapsTheCornersToZeroAndOneAndKeepsAZeroSizedAxis) {
    ofRectangle r(100, 50, 200, 400);
    EXPECT_EQ(normalizeInRect({100, 50}, r), glm::vec2(0, 0));
    EXPECT_EQ(normalizeInRect({300, 450}, r), glm::vec2(1, 1));
    EXPECT_EQ(normalizeInRect({150, 150}, r), glm::vec2(0.25f, 0.25f));
    EXPECT_EQ(normalizeInRect({0, 850}, r), glm::vec2(-0.5f, 2));
    // A zero width leaves x as given, here 7; a default rectangle leaves both coordinates as
    // given.
    EXPECT_EQ(normalizeInRect({7, 150}, ofRectangle(100, 50, 0, 400)), glm::vec2(7, 0.25f));
    EXPECT_EQ(normalizeInRect({7, 9}, ofRectangle()), glm::vec2(7, 9));
}

// Each coordinate is cut, not rounded, to two decimals with trailing zeros dropped: 0.987 gives
// "0.98", and -0.004 gives "0", not "-0".
TEST(SelectionLabel, CutsEachCoordinateToTwoDecimalsTowardZero) {
    struct Case {
        glm::vec2 position;
        const char* text;
    };
    const Case cases[] = {
        {{0.123f, 0.987f}, "0.12, 0.98"}, {{0.5f, 1}, "0.5, 1"},
        {{0.129f, 0.5f}, "0.12, 0.5"},    {{0.25f, 0}, "0.25, 0"},
        {{-0.004f, 0.999f}, "0, 0.99"},   {{-1, -1}, "-1, -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectionLabelText(c.position), c.text);
}

TEST(SelectionLabel, ShowsForOneSecondAfterTheSelectionWhileHighlightIsOn) {
    TestMap map = withPointsAt({{0.5f, 0.5f}});
    map.highlight = true;
    // Set directly rather than held; the first HeldClock's destructor clears it.
    ofSetElapsedTimeMillis(2000);
    map.setPosition(0, {0.4f, 0.4f});
    struct Case {
        uint64_t now;
        bool shown;
    };
    // The selection was made at 2000, so the label shows while less than 1000 ms have passed: 2999
    // shows, 3000 does not.
    for (auto c : {Case{2000, true}, Case{2999, true}, Case{3000, false}, Case{9000, false}}) {
        HeldClock clock(c.now);
        EXPECT_EQ(map.selectionLabelShown(), c.shown) << c.now;
    }
    // With highlight off, or with selected pointing past the last point, the label does not show
    // inside the second.
    HeldClock clock(2500);
    map.highlight = false;
    EXPECT_FALSE(map.selectionLabelShown());
    map.highlight = true;
    map.selected = 1;  // no such point
    EXPECT_FALSE(map.selectionLabelShown());
}
