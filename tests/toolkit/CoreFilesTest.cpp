/*
 * Checks the data path root: its default beside the executable, how relative and absolute paths
 * map onto it, and how ofDirectory lists a folder under it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "ofFileUtils.h"

namespace fs = std::filesystem;

class DataFolder : public testing::Test {
  protected:
    // The root is global state, so the fixture restores it after each test that points it at a
    // temporary folder.
    void SetUp() override { saved_ = ofGetDataPathRoot(); }
    void TearDown() override { ofSetDataPathRoot(saved_); }

  private:
    fs::path saved_;
};

TEST_F(DataFolder, DefaultsToTheDataFolderBesideTheExecutable) {
    EXPECT_EQ(ofGetDataPathRoot(), ofGetExecutableFolder() / "data" / "");
}

TEST_F(DataFolder, RelativePathsLandInsideItAndAbsoluteOnesPassUnchanged) {
    TempFolder dir;
    ofSetDataPathRoot(dir.path());
    EXPECT_EQ(fs::path(ofToDataPath("Verdana2.ttf")), dir.path() / "Verdana2.ttf");
    EXPECT_EQ(ofToDataPath("/tmp/x.vrk"), "/tmp/x.vrk");
    // With the second argument true the expected path is lexically normalised, so ".." climbs from
    // the root to its parent.
    EXPECT_EQ(fs::path(ofToDataPath("../ML/dr/vrk_analysis.exe", true)),
              (dir.path().parent_path() / "ML/dr/vrk_analysis.exe").lexically_normal());
}

TEST_F(DataFolder, DirectoryListsFilesInNameOrderAndAMissingFolderAsEmpty) {
    TempFolder dir;
    ofSetDataPathRoot(dir.path());
    fs::create_directories(dir / "animated_logo/sub");
    for (const char* name : {"frame_10.png", "frame_02.png", "frame_01.png", "notes.txt"})
        std::ofstream(dir / "animated_logo" / name) << "x";

    ofDirectory frames("animated_logo");
    // Four entries, not five: the "sub" folder is not counted. Names sort as text, so frame_10
    // comes after frame_02.
    ASSERT_EQ(frames.listDir(), 4u);
    EXPECT_EQ(frames.getName(0), "frame_01.png");
    EXPECT_EQ(frames.getName(1), "frame_02.png");
    EXPECT_EQ(frames.getName(2), "frame_10.png");
    EXPECT_EQ(fs::path(frames.getPath(0)), dir / "animated_logo/frame_01.png");

    ofDirectory pngs("animated_logo");
    // Only the three .png files are kept; notes.txt is filtered out.
    pngs.allowExt("png");
    EXPECT_EQ(pngs.listDir(), 3u);

    ofDirectory missing("no_such_folder");
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.listDir(), 0u);
    // An index past the end gives an empty string rather than a failure.
    EXPECT_EQ(missing.getPath(0), "");
}
