// The Concatenate page with the installed analysis program: a corpus of WAV
// files written by the test (tones, noise, silence), named to the program
// through ORVANE_CORPUS, analysed into units by "Analyze", and exported into
// one file by "Export single file".

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "CBCSPage.h"
#include "GlTestWindow.h"
#include "GuiInput.h"
#include "TempFolder.h"
#include "ToolSetup.h"
#include "ofFileUtils.h"
#include "ofSystemUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr int rate = 44100;

class TestCBCSPage : public CBCSPage {
  public:
    using CBCSPage::analysis;
    using CBCSPage::arrangeFolder;
    using CBCSPage::exporter;
    using CBCSPage::settingsFolder;
};

// 16-bit mono PCM.
void writeWav(const fs::path& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : samples)
        u16(std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
}

std::vector<float> tone(double hz, double seconds) {
    std::vector<float> s(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(0.5 * std::sin(2 * M_PI * hz * double(i) / rate));
    return s;
}

std::vector<float> noise(double seconds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> amplitude(-0.5f, 0.5f);
    std::vector<float> s(std::size_t(seconds * rate));
    for (float& v : s)
        v = amplitude(random);
    return s;
}

// ORVANE_CORPUS for as long as it lives.
class CorpusVariable {
  public:
    explicit CorpusVariable(const fs::path& folder) { setenv("ORVANE_CORPUS", folder.c_str(), 1); }
    ~CorpusVariable() { unsetenv("ORVANE_CORPUS"); }
};

// The page, its runners under names of the test's own: tests run side by
// side and would otherwise share the request and result files.
std::unique_ptr<TestCBCSPage> makePage(const std::string& name) {
    ofSetDataPathRoot(ofGetExecutableFolder() / "data" / "");
    auto page = std::make_unique<TestCBCSPage>();
    page->setup("concatenate/1", 200, 200, 100, ofTrueTypeFont(), 50);
    page->analysis.setup(kAnalysisToolPath, name + "_analysis", "");
    page->exporter.setup(kAnalysisToolPath, name + "_export", "");
    return page;
}

void frame(TestCBCSPage& page) {
    page.setSelected(true);
    page.update();
}

// "Analyze" clicked; the run blocks; two frames see and collect the result.
void analyze(TestCBCSPage& page) {
    frame(page);
    if (!page.arrangeFolder->getIsExpanded()) click(page.arrangeFolder);
    frame(page);
    click(page.getPanel()->getButton("analyze"));
    ASSERT_TRUE(page.analysis.isRunning());
    frame(page);
    frame(page);
    ASSERT_FALSE(page.analysis.isRunning());
}

std::vector<std::string> options(ofxDatGuiDropdown* d) {
    std::vector<std::string> labels;
    for (int i = 0; i < d->size(); ++i)
        labels.push_back(d->getChildAt(i)->getLabel());
    return labels;
}

}  // namespace

TEST(CBCSAnalysis, AnalyzeFillsTheMapWithUnitsAndExportSetsTheirSingleFilePositions) {
    TempFolder corpus;
    writeWav(corpus / "noise.wav", noise(0.6));
    writeWav(corpus / "silence.wav", std::vector<float>(std::size_t(0.5 * rate), 0.0f));
    writeWav(corpus / "tone.wav", tone(440, 0.6));
    writeWav(corpus / "tone2.wav", tone(2000, 0.4));
    CorpusVariable named(corpus.path());
    auto page = makePage("cbcs_analysis_units");

    frame(*page);
    click(page->arrangeFolder);
    frame(*page);
    click(page->getPanel()->getToggle("complete"));  // units, not whole files
    page->getPanel()->getSlider("--unit_length")->setValue(200, true);
    analyze(*page);

    // 0.6 s makes three units of 200 ms, 0.5 s two and a tail of half a unit,
    // 0.4 s two: eleven, in file-name order.
    const CBCS& map = page->getMap();
    ASSERT_EQ(map.points.size(), 11u);
    EXPECT_EQ(map.indexedUnits(), 11u);
    EXPECT_EQ(fs::path(map.points[0].getName()), corpus / "noise.wav");
    EXPECT_EQ(fs::path(map.points[10].getName()), corpus / "tone2.wav");
    EXPECT_EQ(map.points[1].getFeature("position"), 200);
    for (const Point& unit : map.points) {
        EXPECT_GE(unit.getPosition().x, 0);
        EXPECT_LE(unit.getPosition().x, 1);
        EXPECT_TRUE(unit.hasFeature("loudness"));
    }
    EXPECT_EQ(page->exporter.getArg("--unit_length"), 200);
    ofxDatGuiDropdown* x = page->getSortPanel()->getDropdown("sort-x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(options(x), map.featureNames);
    EXPECT_NE(std::find(map.featureNames.begin(), map.featureNames.end(), "spectral_centroid"),
              map.featureNames.end());
    // The silent units are the quietest.
    EXPECT_LT(map.points[3].getFeature("loudness"), map.points[0].getFeature("loudness"));

    // Without the noise file the single file starts with the silence: its
    // units move by the offsets the export reports.
    ofJson data = page->saveJson();
    ofJson kept = ofJson::array();
    for (const ofJson& unit : data["points"])
        if (fs::path(unit["name"].get<std::string>()).filename() != "noise.wav")
            kept.push_back(unit);
    data["points"] = kept;
    ASSERT_TRUE(page->loadJson(data));
    ASSERT_EQ(page->getMap().points.size(), 8u);
    EXPECT_EQ(page->getMap().points[0].getFeature("single-file-position"), 600);
    click(page->getPanel()->getButton("Export_file"));
    ASSERT_TRUE(page->exporter.isRunning());
    frame(*page);
    frame(*page);
    ASSERT_FALSE(page->exporter.isRunning());
    // Silence 0.5 s, then the tone 0.6 s, then the second tone.
    const std::map<std::string, float> offsets = {
        {"silence.wav", 0}, {"tone.wav", 500}, {"tone2.wav", 1100}};
    for (const Point& unit : page->getMap().points) {
        SCOPED_TRACE(unit.getName());
        const float offset = offsets.at(fs::path(unit.getName()).filename().string());
        EXPECT_EQ(unit.getFeature("single-file-position"),
                  std::trunc(unit.getFeature("position") + offset));
    }
}

// The single file goes beside the open set (the folder the program gives
// the pages), and once a folder is chosen on the page, there; the chooser
// picks a folder and opens at the folder the exports go to.
TEST(CBCSAnalysis, TheSingleFileGoesBesideTheSetThenToTheFolderChosenOnThePage) {
    TempFolder corpus, setFolder, chosen;
    writeWav(corpus / "tone.wav", tone(440, 0.6));
    writeWav(corpus / "silence.wav", std::vector<float>(std::size_t(0.5 * rate), 0.0f));
    CorpusVariable named(corpus.path());
    auto page = makePage("cbcs_analysis_export_folder");
    frame(*page);
    analyze(*page);
    ASSERT_EQ(page->getMap().points.size(), 2u);
    const std::string single = "orvane_single_file.wav";
    auto exportOnce = [&] {
        click(page->getPanel()->getButton("Export_file"));
        EXPECT_TRUE(page->exporter.isRunning());
        frame(*page);
        frame(*page);
        EXPECT_FALSE(page->exporter.isRunning());
    };

    PythonML::setExportFolder(setFolder.path().string());
    exportOnce();
    EXPECT_TRUE(fs::exists(setFolder / single)) << "not beside the set";

    std::vector<ofFileDialogRequest> asked;
    ofFileDialogHook previous = ofSetFileDialogHook([&](const ofFileDialogRequest& r) {
        asked.push_back(r);
        ofFileDialogResult result;
        result.bSuccess = true;
        result.filePath = chosen.path().string();
        return result;
    });
    click(page->settingsFolder);
    frame(*page);
    click(page->getPanel()->getButton("Export_folder"));
    ofSetFileDialogHook(previous);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].folderSelection);
    EXPECT_EQ(asked[0].startFolder, setFolder.path().string());
    exportOnce();
    PythonML::setExportFolder("");
    EXPECT_TRUE(fs::exists(chosen / single)) << "not in the chosen folder";
}

TEST(CBCSAnalysis, AnErrorResultLeavesTheCorpusEmptyAndTheSortPanelAsItWas) {
    TempFolder corpus;
    writeWav(corpus / "a.wav", tone(440, 0.3));
    writeWav(corpus / "b.wav", noise(0.3));
    auto page = makePage("cbcs_analysis_error");
    {
        CorpusVariable named(corpus.path());
        analyze(*page);  // whole files: two units
    }
    ASSERT_EQ(page->getMap().points.size(), 2u);
    ofxDatGuiDropdown* x = page->getSortPanel()->getDropdown("sort-x");
    ASSERT_NE(x, nullptr);
    const std::vector<std::string> offered = options(x);

    TempFolder empty;
    CorpusVariable named(empty.path());
    analyze(*page);  // no sound files: the program answers with "error"
    EXPECT_TRUE(page->getMap().points.empty());
    EXPECT_EQ(page->getMap().indexedUnits(), 0u);
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-x"), x);
    EXPECT_EQ(options(x), offered);
}

TEST(CBCSAnalysis, AFileNameThatIsNotUtf8IsLeftOutAndTheRestOfTheCorpusArrives) {
    TempFolder corpus;
    writeWav(corpus / "a.wav", tone(440, 0.3));
    writeWav(corpus / "b.wav", noise(0.3));
    // Latin-1 "café.wav": the byte e9 on its own is no UTF-8.
    writeWav(corpus / "caf\xe9.wav", tone(2000, 0.3));
    CorpusVariable named(corpus.path());
    auto page = makePage("cbcs_analysis_latin1");
    analyze(*page);  // whole files
    std::vector<std::string> names;
    for (const Point& unit : page->getMap().points)
        names.push_back(fs::path(unit.getName()).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(page->getMap().indexedUnits(), 2u);
}
