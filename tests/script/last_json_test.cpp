/*
 * Tests the helpers that keep the last script in a file. Save writes the text with a leading UTF-8
 * byte order mark and a CRLF ending, and leaves no temporary file behind. Load returns the text
 * without the mark, or an error. When the file cannot be read as a script, it also sets flags
 * telling whether the file was copied to the backup path beside it. Each test gets a fresh
 * temporary folder from the fixture, so files from one test never reach another.
 */
#include "script/last_json.h"

#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zelvane::script {
namespace {

namespace fs = std::filesystem;

class LastJsonTest : public ::testing::Test {
protected:
    // Nothing creates the file here; each test decides whether it exists and what it holds.
    void SetUp() override { path_ = dir_ / "last.json"; }

    // A failed read fails the test without stopping it and gives an empty string, so the
    // comparison that follows fails too instead of reading an empty optional.
    std::string read(const fs::path& p) {
        std::string bytes;
        {
            auto read = platform::readWholeFile(p);
            EXPECT_TRUE(read.ok()) << read.message();
            bytes = read.valueOr(std::string());
        }
        return bytes;
    }
    // An ASSERT inside this void helper returns only from the helper, so a test that calls it goes
    // on after a failed write.
    void write(const fs::path& p, std::string_view bytes) { ASSERT_TRUE(platform::writeFileAtomically(p, bytes)); }

    // Declared before dir_ so it is built first; dir_ is initialised from its path.
    zelvane::test::TempDir tempDir_{"zelvane-lastjson"};
    fs::path dir_ = tempDir_.path();
    fs::path path_;
};

TEST_F(LastJsonTest, SaveWritesBomTextAndCrLf) {
    ASSERT_TRUE(last_json::save(path_, "[]"));
    // The three leading bytes are the UTF-8 byte order mark; the second save replaces the content
    // rather than adding to it.
    EXPECT_EQ(read(path_), "\xEF\xBB\xBF[]\r\n");
    ASSERT_TRUE(last_json::save(path_, R"([{"content":"a","type":1}])"));
    EXPECT_EQ(read(path_), "\xEF\xBB\xBF[{\"content\":\"a\",\"type\":1}]\r\n");
    // Only last.json is in the folder after two saves: no temporary file and no backup are left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(LastJsonTest, SaveThenLoadGivesTheScriptBack) {
    const std::string script = R"([{"content":"\u4e2d","type":6}])";
    ASSERT_TRUE(last_json::save(path_, script));
    const auto loaded = last_json::load(path_);
    ASSERT_TRUE(loaded.text);
    // Load drops the mark that save added but keeps the CRLF, so the text is the script plus
    // "\r\n".
    EXPECT_EQ(*loaded.text, script + "\r\n");
    EXPECT_FALSE(loaded.backedUp);
    EXPECT_TRUE(loaded.error.empty());
    // A backup is made only for a file that cannot be read as a script.
    EXPECT_FALSE(fs::exists(last_json::backupPath(path_)));
}

TEST_F(LastJsonTest, LoadAcceptsAFileWithoutBom) {
    write(path_, "[1]");
    EXPECT_EQ(last_json::load(path_).text, "[1]");
}

// A missing file is not an error: no text, no backup and an empty error.
TEST_F(LastJsonTest, MissingFileGivesNothing) {
    const auto loaded = last_json::load(path_);
    EXPECT_FALSE(loaded.text);
    EXPECT_FALSE(loaded.backedUp);
    EXPECT_TRUE(loaded.error.empty());
}

TEST_F(LastJsonTest, SaveIntoAMissingFolderReportsAnError) {
    const auto saved = last_json::save(dir_ / "missing" / "last.json", "[]");
    ASSERT_FALSE(saved);
    // Saving fails at creating the temporary file, because the folder it goes in does not exist,
    // and the error says which step failed.
    EXPECT_EQ(saved.error().kind, platform::FileError::Kind::CannotCreateTemporary);
    EXPECT_FALSE(saved.message().empty());
}

TEST_F(LastJsonTest, UnreadableScriptIsBackedUpBeforeItCanBeOverwritten) {
    const std::string broken = "\xEF\xBB\xBF[{\"content\":\"half a scri";
    write(path_, broken);
    const auto loaded = last_json::load(path_);
    EXPECT_TRUE(loaded.backedUp);
    EXPECT_FALSE(loaded.replacedOlderBackup);
    // The backup holds the exact bytes of the broken file, mark included, and is named by
    // appending ".bak".
    EXPECT_EQ(read(last_json::backupPath(path_)), broken);
    EXPECT_EQ(last_json::backupPath(path_), dir_ / "last.json.bak");

    ASSERT_TRUE(last_json::save(path_, "[]"));
    // Saving over the broken file afterwards leaves the backup as it was.
    EXPECT_EQ(read(last_json::backupPath(path_)), broken);
}

TEST_F(LastJsonTest, NewerUnreadableFileReplacesAnOlderBackupAndSaysSo) {
    write(last_json::backupPath(path_), "older");
    write(path_, "{\"not\":\"a script\"}");
    auto loaded = last_json::load(path_);
    EXPECT_TRUE(loaded.backedUp);
    // An older backup with different content was there, so the flag says it was replaced.
    EXPECT_TRUE(loaded.replacedOlderBackup);
    EXPECT_EQ(read(last_json::backupPath(path_)), "{\"not\":\"a script\"}");

    // The same unreadable file again: the backup already holds it.
    loaded = last_json::load(path_);
    EXPECT_TRUE(loaded.backedUp);
    // The backup already equals the file, so nothing older was replaced this time.
    EXPECT_FALSE(loaded.replacedOlderBackup);
}

TEST_F(LastJsonTest, ReadableOrBlankFilesLeaveAnOlderBackupAlone) {
    write(last_json::backupPath(path_), "older");
    // Text after an array, a mark with only blanks, an empty file and an array of one object all
    // count as readable or blank: load gives a text and writes no backup.
    for (const char* text : {"[] and words", "\xEF\xBB\xBF  \r\n", "", "[{\"content\":\"a\"}]"}) {
        SCOPED_TRACE(text);
        write(path_, text);
        const auto loaded = last_json::load(path_);
        EXPECT_FALSE(loaded.backedUp);
        EXPECT_TRUE(loaded.text);
        EXPECT_EQ(read(last_json::backupPath(path_)), "older");
    }
}

TEST_F(LastJsonTest, FolderInPlaceOfTheFileIsAnError) {
    fs::create_directory(path_);
    const auto loaded = last_json::load(path_);
    EXPECT_FALSE(loaded.text);
    EXPECT_FALSE(loaded.error.empty());
}

// Up to the bound the file loads; one byte past it is refused by its size, named in the error, and left as
// it was (no backup written over an older one, the file itself untouched).
TEST_F(LastJsonTest, FileLargerThanAnyScriptIsNotRead) {
    write(last_json::backupPath(path_), "older");
    // One bracket, kMaxScriptFileBytes - 2 spaces and another bracket make a valid array of
    // exactly the bound in bytes.
    std::string atBound = "[" + std::string(platform::kMaxScriptFileBytes - 2, ' ') + "]";
    write(path_, atBound);
    const auto fits = last_json::load(path_);
    EXPECT_TRUE(fits.error.empty()) << fits.error;
    ASSERT_TRUE(fits.text);
    EXPECT_EQ(fits.text->size(), platform::kMaxScriptFileBytes);
    // Asks to release the bound-sized string before the next load reads a file of about the same
    // size.
    atBound.clear();
    atBound.shrink_to_fit();

    // Growing the file by one byte pads it with a zero byte, putting it one byte past the bound
    // without building a second large string.
    fs::resize_file(path_, platform::kMaxScriptFileBytes + 1);
    const auto refused = last_json::load(path_);
    EXPECT_FALSE(refused.text);
    EXPECT_FALSE(refused.backedUp);
    // The error names the path and the bound, as 64 MiB.
    EXPECT_EQ(refused.error, "cannot read " + path_.string() + ": larger than 64 MiB");
    EXPECT_EQ(fs::file_size(path_), platform::kMaxScriptFileBytes + 1);
    EXPECT_EQ(read(last_json::backupPath(path_)), "older");
}

// Only the complete three-byte mark at the very start is removed; a mark at the end or its first
// two bytes stay as they are.
TEST(Utf8Bom, OnlyALeadingMarkIsSkipped) {
    EXPECT_EQ(skipUtf8Bom("\xEF\xBB\xBF[]"), "[]");
    EXPECT_EQ(skipUtf8Bom("[]\xEF\xBB\xBF"), "[]\xEF\xBB\xBF");
    EXPECT_EQ(skipUtf8Bom("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(skipUtf8Bom(""), "");
}

} // namespace
} // namespace zelvane::script
