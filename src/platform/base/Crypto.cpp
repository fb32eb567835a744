/*
 * Computes MD5 digests and base64 text through OpenSSL's EVP calls and turns their raw buffers
 * into std::string results. Decoding checks the characters, the length and the padding itself
 * before handing the cleaned text to OpenSSL, then takes the padding off OpenSSL's byte count.
 */
#include "platform/base/Crypto.h"

#include <openssl/evp.h>

#include <memory>

namespace base {

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The unique_ptr frees the context on every return, the early failure return included.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // A failure at any step (allocation, init, update, final) gives an empty string, never a
    // partial digest.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // Each byte gives two digits, high nibble first: 0xA7 becomes "a7", so MD5's 16 bytes give
        // 32 characters.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Every 3 bytes, or a padded last group, take 4 characters: 5 bytes give 4*((5+2)/3) = 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // EVP_DecodeBlock accepts too much (no padding check, trailing garbage), so validate first.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
        if (!ok) return std::nullopt;
        clean.push_back(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    if (clean.empty()) return std::string();
    size_t pad = 0;
    auto firstEq = clean.find('=');
    if (firstEq != std::string::npos) {
        // The padding is everything from the first '='. It must be at most two characters, all
        // '=', so "ab=c" fails. For "QQ==", firstEq is 2 and pad is 2.
        pad = clean.size() - firstEq;
        if (pad > 2 || clean.find_first_not_of('=', firstEq) != std::string::npos) return std::nullopt;
    }
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts every group as 3 bytes, pad positions included: "QQ==" gives n = 3,
    // which is resized to 1 byte.
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

} // namespace base
