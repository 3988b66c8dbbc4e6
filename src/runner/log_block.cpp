/*
 * Keeps log lines in memory until their bytes pass memoryBytes_, then moves them to a temporary
 * file as length-prefixed records and writes later lines there; drain emits the file's records and
 * then the memory lines, in the order they were added, and resets the block for reuse.
 */
#include "runner/log_block.h"

#include "platform/temp_file.h"

namespace zelvane::runner {

namespace {

// A line in the file: its length as 8 bytes, then its bytes (a line may hold line breaks of its own).
constexpr std::size_t kLengthBytes = sizeof(std::uint64_t);

} // namespace

LogBlock::~LogBlock() {
    closeFile();
}

void LogBlock::closeFile() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    fileEnd_ = 0;
    fileFailed_ = false;
}

bool LogBlock::write(const std::string& line) {
    const std::uint64_t size = line.size();
    if (std::fwrite(&size, 1, kLengthBytes, file_) == kLengthBytes &&
        std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0) {
        // fileEnd_ advances only for whole records, so a partly written record past it is never
        // read back by drain.
        fileEnd_ += static_cast<std::int64_t>(kLengthBytes + line.size());
        return true;
    }
    // A full disk: what was written whole stays, the rest waits in memory.
    fileFailed_ = true;
    std::clearerr(file_);
    return false;
}

void LogBlock::add(const std::string& line) {
    // After one failed write every later line stays in memory until drain, so the file's lines
    // always come before the memory lines.
    if (file_ && !fileFailed_ && write(line))
        return;
    lines_.push_back(line);
    bytes_ += line.size();
    // Once a file is open, even a failed one, memory is not counted against the limit again.
    if (file_ || bytes_ <= memoryBytes_)
        return;
    file_ = platform::openTemporaryFile();
    if (!file_)
        return; // stays in memory
    std::size_t moved = 0;
    // Lines that could not be moved stay in memory, in order, and bytes_ is recounted from them.
    while (moved < lines_.size() && write(lines_[moved]))
        ++moved;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(moved));
    bytes_ = 0;
    for (const auto& kept : lines_)
        bytes_ += kept.size();
}

void LogBlock::drain(const std::function<void(const std::string&)>& emit) {
    if (file_ && std::fseek(file_, 0, SEEK_SET) == 0) {
        std::int64_t at = 0;
        std::string line;
        while (at < fileEnd_) {
            std::uint64_t size = 0;
            // A short read ends the replay; the memory lines are still emitted after it.
            if (std::fread(&size, 1, kLengthBytes, file_) != kLengthBytes)
                break;
            line.resize(static_cast<std::size_t>(size));
            if (std::fread(line.data(), 1, line.size(), file_) != line.size())
                break;
            at += static_cast<std::int64_t>(kLengthBytes + line.size());
            emit(line);
        }
    }
    closeFile();
    for (const auto& line : lines_)
        emit(line);
    lines_.clear();
    bytes_ = 0;
}

} // namespace zelvane::runner
