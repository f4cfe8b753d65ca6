// Files replaced whole, with their earlier versions kept as backups.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "FileText.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "ofFileReplace.h"
#include "ofJson.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// What each backup holds, "" for one that is not there.
std::vector<std::string> backups(const fs::path& path, int count) {
    std::vector<std::string> held;
    for (int n = 1; n <= count; ++n)
        held.push_back(fs::exists(ofBackupPath(path, n)) ? readFile(ofBackupPath(path, n)) : "");
    return held;
}

}  // namespace

// After k saves of "v1" ... "vk" the file holds the last and .bakN the N-th
// before it, up to five; the sixth and seventh saves drop the oldest.
TEST(FileReplace, BackupsRotateNewestFirstUpToTheCount) {
    struct Case {
        int saves;
        std::vector<std::string> held;  // .bak1 to .bak5
    };
    const Case cases[] = {
        {0, {"", "", "", "", ""}},           {1, {"", "", "", "", ""}},
        {2, {"v1", "", "", "", ""}},         {3, {"v2", "v1", "", "", ""}},
        {4, {"v3", "v2", "v1", "", ""}},     {5, {"v4", "v3", "v2", "v1", ""}},
        {6, {"v5", "v4", "v3", "v2", "v1"}}, {7, {"v6", "v5", "v4", "v3", "v2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saves);
        TempFolder dir;
        const fs::path file = dir / "live.vrk";
        std::string reason;
        for (int i = 1; i <= c.saves; ++i)
            ASSERT_TRUE(ofReplaceFile(file, "v" + std::to_string(i), 5, reason)) << reason;
        EXPECT_EQ(backups(file, 6), [&] {
            std::vector<std::string> held = c.held;
            held.push_back("");  // never a sixth
            return held;
        }());
        if (c.saves > 0) {
            EXPECT_EQ(readFile(file), "v" + std::to_string(c.saves));
        }
        EXPECT_FALSE(fs::exists(dir / "live.vrk.partial"));
    }
}

// A backup is a file of its own: writing the set again must not reach
// through a link into the backup of its earlier version.
TEST(FileReplace, ABackupKeepsItsTextWhenTheFileIsWrittenInPlaceLater) {
    TempFolder dir;
    const fs::path file = dir / "live.vrk";
    std::string reason;
    ASSERT_TRUE(ofReplaceFile(file, "one", 5, reason));
    ASSERT_TRUE(ofReplaceFile(file, "two", 5, reason));
    writeFile(file, "changed in place");
    EXPECT_EQ(readFile(ofBackupPath(file, 1)), "one");
}

TEST(FileReplace, WithoutBackupsOnlyTheFileIsLeft) {
    TempFolder dir;
    std::string reason;
    ASSERT_TRUE(ofReplaceFile(dir / "a.json", "1", 0, reason));
    ASSERT_TRUE(ofReplaceFile(dir / "a.json", "2", 0, reason));
    ASSERT_TRUE(ofSavePrettyJson(dir / "a.json", ofJson{{"a", 3}}));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"a.json"});
}

// A save stopped part-way leaves "<name>.partial": the next save writes over
// it and renames it away, whatever it held.
TEST(FileReplace, APartialFileLeftByAStoppedSaveIsGoneAfterTheNextSave) {
    TempFolder dir;
    const fs::path file = dir / "live.vrk";
    writeFile(file, "saved");
    writeFile(dir / "live.vrk.partial", std::string(100000, '\0'));
    std::string reason;
    ASSERT_TRUE(ofReplaceFile(file, "new", 5, reason)) << reason;
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(readFile(ofBackupPath(file, 1)), "saved");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"live.vrk", "live.vrk.bak1"}));
}

// Saves that cannot be made leave the file and every backup as they were,
// and say why.
TEST(FileReplace, AFailedSaveLeavesTheFileAndItsBackupsUntouched) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"the partial file cannot be made",
         [](const fs::path& file) { fs::create_directory(file.string() + ".partial"); },
         "file can't be written"},
        {"the file is a folder",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         "file can't be replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const fs::path file = dir / "live.vrk";
        std::string reason;
        for (const char* text : {"v1", "v2", "v3"})
            ASSERT_TRUE(ofReplaceFile(file, text, 5, reason));
        c.spoil(file);
        const std::set<std::string> before = namesIn(dir.path());
        const std::string held = fs::is_regular_file(file) ? readFile(file) : "";
        EXPECT_FALSE(ofReplaceFile(file, "v4", 5, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(backups(file, 3), (std::vector<std::string>{"v2", "v1", ""}));
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(readFile(file), held);
        }
    }
}

TEST(FileReplace, TheFileKeepsItsPermissions) {
    TempFolder dir;
    const fs::path file = dir / "live.vrk";
    writeFile(file, "saved");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    std::string reason;
    ASSERT_TRUE(ofReplaceFile(file, "new", 5, reason));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(JsonWriter, SavingWithBackupsLogsAndKeepsThemWhenTheWriteFails) {
    TempFolder dir;
    const fs::path file = dir / "live.vrk";
    ASSERT_TRUE(ofSavePrettyJson(file, ofJson{{"a", 1}}, 5));
    ASSERT_TRUE(ofSavePrettyJson(file, ofJson{{"a", 2}}, 5));
    LogCapture log;
    EXPECT_FALSE(ofSavePrettyJson(file, ofJson{{"a", std::nan("")}}, 5));
    fs::create_directory(dir / "live.vrk.partial");
    EXPECT_FALSE(ofSavePrettyJson(file, ofJson{{"a", 3}}, 5));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[1].find("file can't be written"), std::string::npos) << log.lines()[1];
    EXPECT_EQ(ofLoadJson(file), (ofJson{{"a", 2}}));
    EXPECT_EQ(ofLoadJson(ofBackupPath(file, 1)), (ofJson{{"a", 1}}));
    EXPECT_FALSE(fs::exists(ofBackupPath(file, 2)));
}
