/*
 * SHA-1 and random bytes through OpenSSL's one-shot calls.
 */
#include "platform/crypto_bytes.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>

namespace zelvane::platform {

Sha1Digest sha1(std::string_view data) {
    Sha1Digest digest{};
    SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    return digest;
}

bool randomBytes(unsigned char* out, std::size_t count) {
    while (count > 0) {
        // RAND_bytes takes an int length, so a count above INT_MAX is filled in INT_MAX-sized
        // parts; any failing part makes the whole call false.
        const int part = count > INT_MAX ? INT_MAX : static_cast<int>(count);
        if (RAND_bytes(out, part) != 1)
            return false;
        out += part;
        count -= static_cast<std::size_t>(part);
    }
    return true;
}

} // namespace zelvane::platform
