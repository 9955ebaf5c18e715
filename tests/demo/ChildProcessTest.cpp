// Programs fed through pipes: writes fail, never hang, when the program
// ends, stops reading or takes nothing.

#include "viewer/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using orvo::ChildProcess;

TEST(ChildProcess, WritesFailWhenTheProgramDoesNotRead)
{
    const std::vector<char> megabyte(1 << 20, 'x');
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        bool writes;      // whether all of the input goes in
        bool exitsWithZero;
        const char* how;  // the way wait() says it ended
    } cases[] = {
        {"reads everything", {"sh", "-c", "cat > /dev/null"}, true, true, "exited with status 0"},
        {"reads everything, then fails", {"sh", "-c", "cat > /dev/null; exit 3"}, true, false, "exited with status 3"},
        {"ends at once", {"sh", "-c", "exit 1"}, false, false, "exited with status 1"},
        {"reads a little, then ends", {"sh", "-c", "head -c 1000 > /dev/null"}, false, true, "exited with status 0"},
        {"never reads", {"sleep", "30"}, false, false, "was killed by signal 9"},
    };
    for (const Case& c : cases) {
        ChildProcess child;
        child.stallSeconds = 1.0;
        std::string error;
        ASSERT_TRUE(child.start(c.argv, {}, &error)) << c.what << ": " << error;
        auto started = std::chrono::steady_clock::now();
        bool wrote = true;
        for (int i = 0; i < 4 && wrote; ++i)
            wrote = child.write(0, megabyte.data(), megabyte.size(), &error);
        EXPECT_EQ(wrote, c.writes) << c.what << ": " << error;
        if (!wrote) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
        if (std::string(c.argv[0]) == "sleep")
            child.kill();
        child.closeInput(0);
        std::string how;
        EXPECT_EQ(child.wait(&how), c.exitsWithZero) << c.what;
        EXPECT_EQ(how, c.how) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.what;
    }
}

TEST(ChildProcess, AnotherDescriptorIsAPipeToo)
{
    ChildProcess child;
    std::string error;
    // The program copies descriptor 3 to its exit status check: it must see
    // exactly what was written there, then the end.
    ASSERT_TRUE(child.start({"sh", "-c", "test \"$(cat <&3)\" = hello && test \"$(cat)\" = world"}, {3}, &error))
        << error;
    ASSERT_TRUE(child.write(3, "hello", 5, &error)) << error;
    child.closeInput(3);
    ASSERT_TRUE(child.write(0, "world", 5, &error)) << error;
    child.closeInput(0);
    std::string how;
    EXPECT_TRUE(child.wait(&how)) << how;
}

TEST(ChildProcess, FindsProgramsOnThePathOnly)
{
    EXPECT_FALSE(ChildProcess::findOnPath("sh").empty());
    EXPECT_TRUE(ChildProcess::findOnPath("orvo-no-such-program").empty());
    ChildProcess child;
    std::string error;
    EXPECT_FALSE(child.start({"orvo-no-such-program"}, {}, &error));
    EXPECT_NE(error.find("orvo-no-such-program"), std::string::npos) << error;
    // Arguments go to the program as they stand: no shell reads them.
    ASSERT_TRUE(child.start({"test", "a;b $(x)", "=", "a;b $(x)"}, {}, &error)) << error;
    std::string how;
    EXPECT_TRUE(child.wait(&how)) << how;
}

} // namespace
