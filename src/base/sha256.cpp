#include "base/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace veldran {

namespace {

void append_hex(std::string &out, const unsigned char *digest, unsigned int size)
{
    static const char digits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
}

QString hex_of(const unsigned char *digest, unsigned int size)
{
    std::string text;
    append_hex(text, digest, size);
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// Fetched once from the providers: a digest named by EVP_sha256() is looked up among them
// again, under a lock, at every hash begun, which took about a tenth of the clipboard's
// bulk add of short rows.
const EVP_MD *sha256_method()
{
    static EVP_MD *const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched != nullptr ? fetched : EVP_sha256();
}

void require(int done)
{
    // The digest functions fail only when memory runs out.
    if (done != 1) {
        throw std::bad_alloc();
    }
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new())
{
    if (context_ == nullptr) {
        throw std::bad_alloc();
    }
    if (EVP_DigestInit_ex(context_, sha256_method(), nullptr) != 1) {
        EVP_MD_CTX_free(context_);
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::add(const char *data, std::size_t size) { require(EVP_DigestUpdate(context_, data, size)); }

QString Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    require(EVP_DigestFinal_ex(context_, digest, &size));
    return hex_of(digest, size);
}

void append_sha256_hex(std::string &out, const char *data, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    require(EVP_Digest(data, size, digest, &length, sha256_method(), nullptr));
    append_hex(out, digest, length);
}

QString sha256_hex_of(const QByteArray &bytes)
{
    std::string text;
    append_sha256_hex(text, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

}  // namespace veldran
