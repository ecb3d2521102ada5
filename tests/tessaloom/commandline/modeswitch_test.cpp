#include "tessaloom/commandline/modeswitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct SwitchCase {
    std::vector<std::string> words;
    int expected;
};

class ModeSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ModeSwitchTest, FindsTheFirstPair) {
    std::vector<std::string> words = GetParam().words;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    EXPECT_EQ(ModeSwitch::find(static_cast<int>(words.size()), argv.data()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeSwitchTest,
    ::testing::Values(SwitchCase{{"prog", "--cmd", "interlace", "-i", "views"}, 1},
                      SwitchCase{{"prog", "-i", "views", "--cmd", "interlace"}, 3},
                      SwitchCase{{"prog", "--cmd", "INTERLACE"}, 1},
                      SwitchCase{{"prog", "--cmd", "Interlace"}, 1},
                      SwitchCase{{"prog", "--CMD", "interlace"}, -1},
                      SwitchCase{{"prog", "--cmd=interlace"}, -1},
                      SwitchCase{{"prog", "project.tessaloom", "--cmd"}, -1}, SwitchCase{{"prog"}, -1},
                      SwitchCase{{"prog", "--cmd", "interlace", "--cmd", "interlace"}, 1},
                      SwitchCase{{"--cmd", "interlace"}, 0}));
} // namespace

TEST(ModeSwitchNullTest, NullEntriesCountAsEmpty) {
    std::string prog = "prog", cmd = "--cmd", word = "interlace";
    char* argv[] = {prog.data(), nullptr, cmd.data(), word.data(), nullptr};
    EXPECT_EQ(ModeSwitch::find(4, argv), 2);
}
