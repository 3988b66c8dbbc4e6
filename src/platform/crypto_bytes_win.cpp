/*
 * SHA-1 and random bytes through Windows CNG (BCrypt), whose length parameters are 32-bit ULONGs,
 * so long inputs go in parts.
 */
#include "platform/crypto_bytes.h"

#include <windows.h>

#include <bcrypt.h>

#include <climits>

namespace zelvane::platform {

Sha1Digest sha1(std::string_view data) {
    Sha1Digest digest{};
    // The system's SHA-1 provider; an input over 4 GiB is hashed in parts.
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // BCrypt returns an NTSTATUS where 0 is success; if the provider or hash object cannot be
    // made, the digest comes back zero-filled as initialised.
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0) != 0)
        return digest;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
        BCryptCloseAlgorithmProvider(algorithm, 0);
        return digest;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t left = data.size();
    bool ok = true;
    while (ok && left > 0) {
        const ULONG part = left > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(left);
        ok = BCryptHashData(hash, const_cast<PUCHAR>(bytes), part, 0) == 0;
        bytes += part;
        left -= part;
    }
    // The hash is finished only when every part went in; the hash object is destroyed before the
    // provider it came from is closed.
    if (ok)
        BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return digest;
}

bool randomBytes(unsigned char* out, std::size_t count) {
    while (count > 0) {
        const ULONG part = count > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(count);
        // A null algorithm handle is allowed only with BCRYPT_USE_SYSTEM_PREFERRED_RNG, which
        // draws from the system's default generator.
        if (BCryptGenRandom(nullptr, out, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return false;
        out += part;
        count -= part;
    }
    return true;
}

} // namespace zelvane::platform
