/*
 * Checks how the log folds repeated lines. A first occurrence is written in full, later ones are
 * counted and reported at powers of ten, and EndRepeats writes out what is still pending. The
 * tests read the result through a capture and turn the echo off while they flood the log. Log
 * state is static and shared, so each test ends its repeats before it finishes.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

std::vector<std::string> Texts(const Log::Capture& capture) {
    std::vector<std::string> texts;
    for (const Log::Line& line : capture.Lines()) texts.push_back(line.text);
    return texts;
}

TEST(LogTest, ALineRepeatedEveryFrameIsFoldedIntoCountsAtPowersOfTen) {
    Log::SetEcho(false);
    // The counter is shared by the whole process, so the test compares the difference and not the
    // absolute value.
    const int errorsBefore = Log::ErrorCount();
    Log::Capture log;
    // The first call is written in full and 1233 repeats follow, which pass 10, 100 and 1000: four
    // lines in all.
    for (int frame = 0; frame < 1234; ++frame) Log::Error("physics: MoveTo refused a position on 'Player'");
    // The first line is there at once; the flood is not.
    ASSERT_EQ(log.Lines().size(), 4u);
    Log::Warning("something else");

    // Writes the final count of 1233. The warning in between did not end the error's run, so its
    // summary comes after it.
    Log::EndRepeats();
    Log::SetEcho(true);

    const std::string line = "physics: MoveTo refused a position on 'Player'";
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              line,
                              "\u2026 repeated 10 times: " + line,
                              "\u2026 repeated 100 times: " + line,
                              "\u2026 repeated 1000 times: " + line,
                              "something else",
                              "\u2026 repeated 1233 times: " + line,
                          }));
    EXPECT_EQ(log.Lines()[4].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[5].level, LogLevel::Error);
    // The count is of what was said, folded or not.
    EXPECT_EQ(Log::ErrorCount() - errorsBefore, 1234);
}

TEST(LogTest, TwoObjectsRefusedInTurnFoldToo) {
    Log::SetEcho(false);
    Log::Capture log;
    // Each text is said 100 times, which is 99 repeats: the mark at 10 is reached, the one at 100
    // is not, and the rest comes out as 99 at the end.
    for (int frame = 0; frame < 100; ++frame) {
        Log::Error("refused a position on 'Customer 1'");
        Log::Error("refused a position on 'Customer 2'");
    }
    Log::EndRepeats();
    Log::SetEcho(true);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              "refused a position on 'Customer 1'",
                              "refused a position on 'Customer 2'",
                              "\u2026 repeated 10 times: refused a position on 'Customer 1'",
                              "\u2026 repeated 10 times: refused a position on 'Customer 2'",
                              "\u2026 repeated 99 times: refused a position on 'Customer 1'",
                              "\u2026 repeated 99 times: refused a position on 'Customer 2'",
                          }));
}

TEST(LogTest, OnlyTheSameLevelAndTextFoldAndEveryCaptureSeesItsFirstLine) {
    Log::SetEcho(false);
    Log::Info("tick");
    {
        Log::Capture log;
        Log::Info("tick");  // repeats a line written before the capture began
        // This one folds, as the capture has already seen the text in full; it becomes the
        // "repeated 1 time" line.
        Log::Info("tick");
        Log::Warning("tick");
        Log::Info("tock");
        Log::EndRepeats();
        EXPECT_EQ(Texts(log),
                  (std::vector<std::string>{"tick", "tick", "tock", "\u2026 repeated 1 time: tick"}));
        EXPECT_EQ(log.Lines()[1].level, LogLevel::Warning);
    }
    Log::Info("tock");
    Log::Capture after;
    Log::Info("tock");
    Log::EndRepeats();
    Log::SetEcho(true);
    EXPECT_EQ(Texts(after), (std::vector<std::string>{"tock"}));
}

}  // namespace
}  // namespace engine
