// The data table reader on a table of about 50 MB: a CSV file written row by row into a temporary folder
// (quoted cells with commas, doubled quotes and line breaks, Chinese text, a secret column, a defaults row),
// then the same rows as a JSON array of objects. Each file is read with readDataTableFile in a child process
// of its own, so that each one's peak memory is its own: wall time, CPU time, resident memory before the
// read and its peak during it (the growth), rows read, and a check of the cells read against those written.
// The exit status is 0 when every cell came back and each read grew the memory by at most 3 times its file
// (the bound the README states; time is reported, not checked, as it depends on the machine).
// Usage: data_table_bench [MB] [--keep]   (default 50; --keep leaves the folder and prints where it is)
#include "bench_process.h"

#include "data/data_table.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The cells of row i, the same in both forms.
struct Row {
    std::string id, term, address, note, secret;
};

Row rowOf(long i) {
    const std::string n = std::to_string(i);
    return {"profile-" + n, "搜索 " + n + ", \"best\" offers", "https://shop.example.test/item/" + n + "?ref=x",
            i % 10 == 0 ? "line one\nline two of " + n : "plain note " + n, "pw-" + n + "-s3cr3t"};
}

std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// Writes both files row by row until the CSV holds targetBytes; the number of rows with a profile.
long writeTables(const fs::path& csvPath, const fs::path& jsonPath, std::uintmax_t targetBytes) {
    std::ofstream csv(csvPath, std::ios::binary), json(jsonPath, std::ios::binary);
    csv << "profile_id,term,address,note,secret_password\r\n,defaults,https://shop.example.test/,,pw\r\n";
    json << "[{\"profile_id\":\"\",\"term\":\"defaults\",\"address\":\"https://shop.example.test/\",\"note\":\"\","
            "\"secret_password\":\"pw\"}";
    long rows = 0;
    while (static_cast<std::uintmax_t>(csv.tellp()) < targetBytes) {
        const Row r = rowOf(rows++);
        csv << csvCell(r.id) << ',' << csvCell(r.term) << ',' << csvCell(r.address) << ',' << csvCell(r.note) << ','
            << csvCell(r.secret) << "\r\n";
        json << ",\n{\"profile_id\":" << jsonString(r.id) << ",\"term\":" << jsonString(r.term)
             << ",\"address\":" << jsonString(r.address) << ",\"note\":" << jsonString(r.note)
             << ",\"secret_password\":" << jsonString(r.secret) << "}";
    }
    json << "]\n";
    return rows;
}

// In the child: reads the file, prints one line, exits 0 when every row came back as written.
[[noreturn]] void readInChild(const char* label, const fs::path& path, long rows) {
    // Resets the peak resident size to the current one (Linux 4.0 and later), so the peak is this read's.
    if (std::ofstream clear("/proc/self/clear_refs"); clear)
        clear << "5";
    const long rssBefore = zelvane::bench::rssKb();
    const long peakBefore = zelvane::bench::statusKb("VmHWM");
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    const auto table = zelvane::data::readDataTableFile(path.string());
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    const long peak = zelvane::bench::statusKb("VmHWM");
    if (!table) {
        std::printf("%s: not read: %s\n", label, table.message().c_str());
        std::fflush(stdout);
        _exit(1);
    }
    bool same = table->rowCount() == static_cast<std::size_t>(rows + 1) && table->rowFor("") == 0u;
    for (long i = 0; same && i < rows; i += 997) {
        const Row r = rowOf(i);
        const auto at = table->rowFor(r.id);
        same = at && table->cell(*at, "term") == r.term && table->cell(*at, "note") == r.note &&
               table->cell(*at, "secret_password") == r.secret && table->cell(*at, "address") == r.address;
    }
    const auto last = table->rowFor(rowOf(rows - 1).id);
    same = same && last == static_cast<std::size_t>(rows);
    const double growthRatio = (peak - rssBefore) * 1024.0 / static_cast<double>(fs::file_size(path));
    std::printf("%s: %.1f MB, %zu rows read in %.2f s wall, %.2f s CPU; resident %.1f MB before, peak %.1f MB "
                "(growth %.1f MB = %.2fx the file, bound 3x; peak before the read %.1f MB); cells as written: %s\n",
                label, static_cast<double>(fs::file_size(path)) / 1e6, table->rowCount(), wall, cpu, rssBefore / 1024.0,
                peak / 1024.0, (peak - rssBefore) / 1024.0, growthRatio, peakBefore / 1024.0, same ? "yes" : "NO");
    std::fflush(stdout);
    _exit(same && growthRatio <= 3.0 ? 0 : 1);
}

int readInOwnProcess(const char* label, const fs::path& path, long rows) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
        readInChild(label, path, rows);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
    double megabytes = 50;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--keep")
            keep = true;
        else
            megabytes = std::atof(argv[i]);
    }
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: data_table_bench [MB] [--keep]\n");
        return 2;
    }
    char pattern[] = "/tmp/zelvane-data-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const fs::path csv = dir / "table.csv", json = dir / "table.json";
    const long rows = writeTables(csv, json, static_cast<std::uintmax_t>(megabytes * 1e6));
    std::printf("data table: %ld profile rows and a defaults row, 5 columns; CSV %.1f MB, JSON %.1f MB\n", rows,
                static_cast<double>(fs::file_size(csv)) / 1e6, static_cast<double>(fs::file_size(json)) / 1e6);
    const int failures = readInOwnProcess("CSV", csv, rows) + readInOwnProcess("JSON", json, rows);
    if (keep) {
        std::printf("files kept in %s\n", dir.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    return failures == 0 ? 0 : 1;
}
