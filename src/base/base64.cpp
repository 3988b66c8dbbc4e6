/*
 * Converts bytes to standard Base64 and back, using the alphabet and a reverse table built at
 * compile time. Encoding packs each three bytes into 24 bits and emits four symbols, padding a
 * short tail. Decoding shifts in six bits per symbol and emits three bytes per full quantum, then
 * checks the padding and the final quantum before emitting its last bytes.
 */
#include "base/base64.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zelvane::base {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet keep -1, which decoding rejects.
constexpr std::array<int, 256> makeBase64Table() {
    std::array<int, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kBase64Table = makeBase64Table();

bool isSkippedInBase64(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

} // namespace

std::string base64Encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    // Each started group of three bytes takes four symbols: 4 bytes reserve 8.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const size_t rest = size - i;
    // One leftover byte gives two symbols and "==", two give three symbols and "=".
    if (rest == 1) {
        const std::uint32_t v = data[i] << 16;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int count = 0;   // symbols in the current quantum
    int padding = 0; // "=" seen so far; only more "=" and skipped characters may follow
    for (char c : text) {
        if (isSkippedInBase64(c))
            continue;
        if (c == '=') {
            // Padding completes a quantum of two or three symbols, with two or one "=" respectively.
            if (count + padding < 2 || count + padding >= 4)
                return std::nullopt;
            ++padding;
            continue;
        }
        // A symbol after "=" fails, so "QQ==QQ==" is not read as two quanta.
        if (padding > 0)
            return std::nullopt;
        const int v = kBase64Table[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(acc >> 16));
            out.push_back(static_cast<std::uint8_t>(acc >> 8));
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            count = 0;
        }
    }
    if (count == 0 && padding == 0)
        return out;
    // Padding must complete the quantum: "QQ==" passes, while "QQ=", "QQ" and a lone final symbol
    // fail.
    if (count + padding != 4)
        return std::nullopt;
    // Two symbols leave 12 bits whose top 8 are the byte; three leave 18 bits, two bytes above 2
    // filler bits.
    if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(acc >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(acc >> 10));
        out.push_back(static_cast<std::uint8_t>(acc >> 2));
    } else {
        return std::nullopt;
    }
    return out;
}

} // namespace zelvane::base
