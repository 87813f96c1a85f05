#pragma once

// SHA-256 through the system's crypto library, whose code uses the processor's hashing
// instructions where there are any: several times the speed of a portable one on the
// texts and keys this program hashes. The digests are SHA-256's, whoever computes them.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

namespace veldran {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, std::size_t size);
    void add(const QByteArray &bytes) { add(bytes.constData(), static_cast<std::size_t>(bytes.size())); }
    // The digest of everything added, in lower-case hexadecimal; the hash is spent.
    QString hex();

private:
    evp_md_ctx_st *context_;
};

// The digest of `bytes` in lower-case hexadecimal.
QString sha256_hex_of(const QByteArray &bytes);
// The digest of `size` bytes at `data` in lower-case hexadecimal, after what `out` holds.
void append_sha256_hex(std::string &out, const char *data, std::size_t size);

}  // namespace veldran
