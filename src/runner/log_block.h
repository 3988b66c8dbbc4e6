#pragma once
// One profile's log lines while several profiles run at once, held until the profile ends and then handed
// over whole and in order. Up to a bound they stay in memory; past it they go to a temporary file (deleted
// when the block ends), so a profile that logs without end does not fill the memory. When no temporary
// file can be made or written, the lines stay in memory: nothing is lost. Never throws but for memory.
// One thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zelvane::runner {

// What a profile's block keeps in memory before it moves to a temporary file.
inline constexpr std::size_t kLogBlockMemoryBytes = 1024 * 1024;

class LogBlock {
public:
    explicit LogBlock(std::size_t memoryBytes = kLogBlockMemoryBytes) : memoryBytes_(memoryBytes) {}
    ~LogBlock();
    LogBlock(const LogBlock&) = delete;
    LogBlock& operator=(const LogBlock&) = delete;

    void add(const std::string& line);
    // Every line added so far, in order; the block is empty afterwards (and its file gone).
    void drain(const std::function<void(const std::string&)>& emit);
    // Lines went to the temporary file.
    bool spilled() const { return file_ != nullptr; }

private:
    bool write(const std::string& line);
    void closeFile();

    std::size_t memoryBytes_;
    std::vector<std::string> lines_; // after the file's lines
    std::size_t bytes_ = 0;          // of lines_
    std::FILE* file_ = nullptr;
    std::int64_t fileEnd_ = 0; // the end of the last line written whole
    bool fileFailed_ = false;  // a write failed: later lines stay in memory
};

} // namespace zelvane::runner
