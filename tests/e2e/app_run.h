#pragma once
// Runs the real executable (or any program) from a test and keeps what it printed. Arguments go
// to the program as they are, with no shell between: a path with a space in it stays one.
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/child_process.h"

namespace testing {

struct Outcome {
    int status = -1;     // the exit code, or -1 when it did not exit (a signal, the time limit)
    std::string output;  // what it printed: standard output and error together by default
};

// The words of a command line written out in a test, split at spaces; every value that comes
// from a variable goes in as an argument of its own instead.
inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// `first` followed by `rest`.
inline std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Runs `args` (the first a path, or a name on PATH); `options` may send its output to files and
// change its environment. A run that does not end within `timeout` is killed.
inline Outcome RunCommand(const std::vector<std::string>& args, const engine::ChildOptions& options = {},
                          std::chrono::milliseconds timeout = std::chrono::minutes(5)) {
    const engine::ChildRun run = engine::RunChild(args, options, timeout);
    return {run.exit.code, run.output};
}

// Runs the game with `arguments`, as RunCommand does.
inline Outcome RunApp(const std::vector<std::string>& arguments, const engine::ChildOptions& options = {},
                      std::chrono::milliseconds timeout = std::chrono::minutes(5)) {
    return RunCommand(Joined({BREADSHOP_APP}, arguments), options, timeout);
}

}  // namespace testing
