// SHA-256 digests against the published test vectors, whole, streamed in uneven pieces and
// from several threads at once (the first of them before anything else here has hashed).

#include "base/sha256.h"

#include <QtTest>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace veldran;

namespace {

const QString ABC_DIGEST = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

}  // namespace

// Qt Test runs slots in the order they are declared, so the threaded slot has to stay first to
// meet any setup done on first use.
class Sha256Test : public QObject {
    Q_OBJECT
private slots:
    void threads_begin_hashing_at_once()
    {
        constexpr size_t THREADS = 8;
        std::vector<std::thread> threads;
        // Both vectors get their full size before a thread starts. Each thread then writes only to
        // its own index, and with no reallocation no lock is needed.
        std::vector<QString> last(THREADS);
        std::vector<int> agreeing(THREADS, 0);
        for (size_t t = 0; t < THREADS; ++t) {
            threads.emplace_back([&last, &agreeing, t] {
                for (int round = 0; round < 200; ++round) {
                    // Even threads hash in one call and odd ones stream "ab" and "c", so both ways
                    // run at the same time.
                    last[t] = t % 2 == 0 ? sha256_hex_of(QByteArrayLiteral("abc")) : [] {
                        Sha256 hash;
                        hash.add("ab", 2);
                        hash.add("c", 1);
                        return hash.hex();
                    }();
                    agreeing[t] += last[t] == ABC_DIGEST ? 1 : 0;
                }
            });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
        // Compared after the joins and on the test's own thread, because a failing QCOMPARE only
        // returns from the function it stands in.
        for (size_t t = 0; t < last.size(); ++t) {
            QCOMPARE(last[t], ABC_DIGEST);
            QCOMPARE(agreeing[t], 200);
        }
    }

    void digests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray()
                               << QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QByteArrayLiteral("abc") << ABC_DIGEST;
        // The message has 56 bytes. With the padding byte and the 8-byte length that makes 65, one
        // too many for a single block.
        QTest::newRow("two blocks") << QByteArrayLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                    << QStringLiteral(
                                           "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("a million a") << QByteArray(1000000, 'a')
                                     << QStringLiteral(
                                            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
    void digests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, digest);
        QCOMPARE(sha256_hex_of(bytes), digest);

        std::string out = "kept:";
        append_sha256_hex(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(QString::fromStdString(out), QStringLiteral("kept:") + digest);

        // Pieces that end inside, at and across the 64-byte blocks.
        Sha256 streamed;
        // 1 + 62 + 1 fills a block exactly, 64 is a whole one and 1000 crosses several. A round is
        // 1128 bytes, so the next one starts 40 bytes into a block.
        const int pieces[] = {1, 62, 1, 64, 1000};
        int at = 0;
        // For the empty row the loop never runs, so hex() is also checked on a hash that was given
        // nothing.
        for (int piece = 0; at < bytes.size(); piece = (piece + 1) % 5) {
            const int size = std::min(pieces[piece], static_cast<int>(bytes.size()) - at);
            streamed.add(bytes.constData() + at, static_cast<std::size_t>(size));
            at += size;
        }
        QCOMPARE(streamed.hex(), digest);
    }
};

QTEST_APPLESS_MAIN(Sha256Test)
#include "test_sha256.moc"
