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
    if (EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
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
    require(EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr));
    append_hex(out, digest, length);
}

QString sha256_hex_of(const QByteArray &bytes)
{
    std::string text;
    append_sha256_hex(text, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

}  // namespace veldran
