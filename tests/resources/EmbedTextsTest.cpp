// Runs the build step that embeds the text resources on files with every kind of line end, so
// that a checkout with CR LF files or a text without a final line end still gives CR LF lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace tw {
namespace {

namespace fs = std::filesystem;

class EmbedTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // Unique per process, so that builds running their tests side by side do not meet.
        dir_ = fs::temp_directory_path() /
               ("tapewise-embed-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        ASSERT_TRUE(fs::create_directories(dir_));
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good());
    }

    // Runs the step on text 7 = `name`; returns the script's exit status.
    int Run(const std::string& name) {
        const std::string command =
            std::string("\"") + TAPEWISE_CMAKE_COMMAND + "\" -DOUTPUT=\"" +
            (dir_ / "out.cpp").string() + "\" -DTEXT_IDS=7 -DTEXT_7=\"" + (dir_ / name).string() +
            "\" -P \"" TAPEWISE_SOURCE_DIR "/resources/EmbedTexts.cmake\" >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    // The bytes of text 7 as the generated source spells them.
    std::string Embedded() {
        std::ifstream in(dir_ / "out.cpp", std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), {});
        const std::size_t begin = source.find("kText7[] = {");
        const std::size_t end = source.find("'\\0'}", begin);
        if (begin == std::string::npos || end == std::string::npos) return "<no text 7>";
        const std::string body = source.substr(begin, end - begin);
        std::string bytes;
        const std::regex byte("'\\\\x([0-9a-f]{2})'");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), byte);
             it != std::sregex_iterator(); ++it)
            bytes += static_cast<char>(std::stoi((*it)[1].str(), nullptr, 16));
        return bytes;
    }

    fs::path dir_;
};

TEST_F(EmbedTexts, EveryKindOfLineEndBecomesCrLf) {
    struct Case {
        const char* input;
        const char* embedded;
    } const cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},            // a checkout that turned LF into CR LF
        {"a\nb", "a\r\nb\r\n"},                  // no line end after the last line
        {"a\rb\r\n\n", "ab\r\n\r\n"},            // a stray CR is dropped, empty lines stay
        {"\tx \xc3\xa9\n", "\tx \xc3\xa9\r\n"},  // tabs and UTF-8 pass unchanged
    };
    for (const Case& c : cases) {
        Write("t.txt", c.input);
        ASSERT_EQ(Run("t.txt"), 0) << c.input;
        EXPECT_EQ(Embedded(), c.embedded) << c.input;
    }
}

TEST_F(EmbedTexts, RefusesAZeroByteAndAMissingFile) {
    Write("zero.txt", std::string("a\0b\n", 4));
    EXPECT_NE(Run("zero.txt"), 0);
    EXPECT_NE(Run("missing.txt"), 0);
}

}  // namespace
}  // namespace tw
