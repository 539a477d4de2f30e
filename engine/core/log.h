#pragma once
// The engine's log: one process-wide sink of text lines. Lines go to stderr; tests capture
// them to assert on what was said.
//
// A line that comes again while it is still recent (the same level and text, seen within the
// last 2 s and among the last few distinct lines) is folded: the first is written at once, the
// repeats only counted, and "… repeated N times: <line>" is written when the count reaches 10,
// 100, 1000, ... and when the line is forgotten, so a value refused every frame (by one object or
// a few) shows up without flooding the log. Captures see the same folded lines; a capture
// starting or ending forgets every line, so it always sees the first line written while it lives.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Error lines written since the process started, folded repeats included (the simulation
    // report counts them).
    static int ErrorCount();
    // Writes the counts of repeats not written yet and forgets every line (at exit, and for tests).
    static void EndRepeats();
    // Silences stderr (benchmarks, quiet simulation runs); captures still see every line.
    static void SetEcho(bool echo);

    struct Line {
        LogLevel level;
        std::string text;
    };

    // While a Capture lives, every line is also recorded in it. Captures nest.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const std::vector<Line>& Lines() const { return lines; }
        bool Contains(std::string_view fragment) const;
        int Count(LogLevel level) const;

    private:
        friend class Log;
        std::vector<Line> lines;
        Capture* outer = nullptr;
    };

private:
    struct Recent;
    // All under the sink's lock.
    static std::span<Recent> RecentLines();
    static void Emit(LogLevel level, std::string_view line);
    static void WriteRepeats(Recent& line);
    static void Forget(Recent& line);
    static void EndRepeatsLocked();
};

}  // namespace engine
