// Reading a file a user names: only a regular file, only up to its size limit, and never
// waiting on a FIFO.
#include "base/RegularFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace aerolyre {

namespace {

namespace fs = std::filesystem;

class RegularFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = (fs::temp_directory_path() / "aerolyre-regular-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        FFolder = folder;
    }
    void TearDown() override { fs::remove_all(FFolder); }

    std::string In(const char* name) const { return (FFolder / name).string(); }
    std::string Write(const char* name, const std::string& content) const {
        std::ofstream(In(name), std::ios::binary) << content;
        return In(name);
    }

    fs::path FFolder;
};

TEST_F(RegularFileTest, ReadsARegularFileWholeUpToItsLimit) {
    const std::string bytes("a\0b\r\n\xff", 6);
    const struct {
        std::string file;
        std::size_t limit;
        std::string content;
    } cases[] = {
        {Write("bytes", bytes), 6, bytes},
        {Write("empty", ""), 0, ""},
        {Write("big", std::string(70000, 'x')), 70000, std::string(70000, 'x')},
    };
    for (const auto& c : cases) {
        std::string content = "before";
        EXPECT_EQ(ReadRegularFile(c.file, c.limit, content), "") << c.file;
        EXPECT_EQ(content, c.content) << c.file;
    }
    // Through a link; and a file in /proc, which states no size, to its end.
    fs::create_symlink(In("bytes"), In("link"));
    std::string content;
    EXPECT_EQ(ReadRegularFile(In("link"), 6, content), "");
    EXPECT_EQ(content, bytes);
    EXPECT_EQ(ReadRegularFile("/proc/self/status", 1 << 20, content), "");
    EXPECT_NE(content.find("Pid:"), std::string::npos);
}

// Each refusal says why, and leaves the content as it was. A FIFO with no writer would block
// an open that waits, and a device such as /dev/zero would never end.
TEST_F(RegularFileTest, RefusesWhatIsNoRegularFileOrTooLarge) {
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", In("zero-link"));
    const struct {
        std::string file;
        std::size_t limit;
        std::string why;
    } cases[] = {
        {In("fifo"), 1024, "not a regular file"},
        {"/dev/zero", 1024, "not a regular file"},
        {"/dev/urandom", 1024, "not a regular file"},
        {"/dev/null", 1024, "not a regular file"},
        {In("zero-link"), 1024, "not a regular file"},
        {FFolder.string(), 1024, "Is a directory"},
        {In("missing"), 1024, "No such file or directory"},
        {Write("seven", "1234567"), 6, "larger than 6 bytes"},
        {Write("two-kib", std::string(2049, 'x')), 2048, "larger than 2 KiB"},
        {Write("four-mib", std::string(4 * 1024 * 1024 + 1, 'x')), 4 * 1024 * 1024,
         "larger than 4 MiB"},
        {"/proc/self/status", 10, "larger than 10 bytes"},
    };
    for (const auto& c : cases) {
        std::string content = "before";
        EXPECT_EQ(ReadRegularFile(c.file, c.limit, content), c.why) << c.file;
        EXPECT_EQ(content, "before") << c.file;
    }
}

} // namespace

} // namespace aerolyre
