/*
 * Checks which SoundFont file a search over a list of folders returns, and that it returns an
 * empty string when none fits. The fixture's tests work in a scratch tree with two empty folders,
 * add entries to it and compare the path found as a string. The last test searches the default
 * places of the machine instead, so it needs a font installed there.
 */
#include "devices/synth/SoundFontLocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace aerolyre {

namespace {

namespace fs = std::filesystem;

class SoundFontLocatorTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's folder.
        FRoot = fs::temp_directory_path() /
                ("aerolyre-sf-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Fonts left by a run that never reached TearDown would change which file wins.
        fs::remove_all(FRoot);
        fs::create_directories(FRoot / "a");
        fs::create_directories(FRoot / "b");
    }
    void TearDown() override { fs::remove_all(FRoot); }

    std::string Touch(const std::string& relative) {
        const fs::path path = FRoot / relative;
        std::ofstream(path) << "sfbk";
        return path.string();
    }
    std::vector<std::string> Folders() const {
        return {(FRoot / "a").string(), (FRoot / "b").string()};
    }

    fs::path FRoot;
};

// Files are only added, so each new one must outrank those before it. The name counts before the
// folder, as b/default-GM.sf3 beats a/TimGM6mb.sf2, and for one name in one folder .sf2 beats
// .sf3.
TEST_F(SoundFontLocatorTest, PrefersFluidR3ThenDefaultThenTimGM6mb) {
    Touch("a/TimGM6mb.sf2");
    EXPECT_EQ(SoundFontLocator::Find(Folders()), (FRoot / "a/TimGM6mb.sf2").string());
    Touch("b/default-GM.sf3");
    EXPECT_EQ(SoundFontLocator::Find(Folders()), (FRoot / "b/default-GM.sf3").string());
    Touch("a/default-GM.sf2");
    EXPECT_EQ(SoundFontLocator::Find(Folders()), (FRoot / "a/default-GM.sf2").string());
    Touch("b/FluidR3_GM.sf3");
    EXPECT_EQ(SoundFontLocator::Find(Folders()), (FRoot / "b/FluidR3_GM.sf3").string());
    Touch("b/FluidR3_GM.sf2");
    EXPECT_EQ(SoundFontLocator::Find(Folders()), (FRoot / "b/FluidR3_GM.sf2").string());
}

TEST_F(SoundFontLocatorTest, SkipsDanglingLinksAndFolders) {
    // Both names outrank TimGM6mb, so a search by name alone would return one of them.
    fs::create_symlink(FRoot / "nowhere.sf2", FRoot / "a/FluidR3_GM.sf2");
    fs::create_directories(FRoot / "a/default-GM.sf2");
    EXPECT_EQ(SoundFontLocator::Find(Folders()), "");
    Touch("b/TimGM6mb.sf3");
    EXPECT_EQ(SoundFontLocator::Find(Folders()), (FRoot / "b/TimGM6mb.sf3").string());
}

TEST_F(SoundFontLocatorTest, NothingInMissingFolders) {
    EXPECT_EQ(SoundFontLocator::Find({(FRoot / "none").string()}), "");
    EXPECT_EQ(SoundFontLocator::Find({}), "");
}

TEST(SoundFontLocator, FindsTheInstalledGeneralMidiSoundFont) {
    // The setup installs a GM SoundFont package (timgm6mb-soundfont) at a standard place.
    const std::string found = SoundFontLocator::Find();
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(fs::is_regular_file(found));
    const std::string name = fs::path(found).filename().string();
    const std::vector<std::string> preferred = SoundFontLocator::PreferredNames();
    EXPECT_NE(std::find(preferred.begin(), preferred.end(), name), preferred.end()) << name;
}

} // namespace

} // namespace aerolyre
