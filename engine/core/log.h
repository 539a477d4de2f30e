#pragma once
// The engine's log: one process-wide sink of text lines. Lines go to stderr; tests capture
// them to assert on what was said.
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

    // Error lines written since the process started (the simulation report counts them).
    static int ErrorCount();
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
};

}  // namespace engine
