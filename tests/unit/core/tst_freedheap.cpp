#include "core/FreedHeap.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

namespace {
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}
} // namespace

class TestFreedHeap : public QObject
{
    Q_OBJECT

private slots:
    // The case that matters: a worker thread builds megabytes of small objects, frees them, and
    // keeps one; its arena holds the freed pages until they are given back.
    void aWorkerThreadsFreedPagesLeaveTheProcess()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator keeps its own pages");
#elif !defined(__GLIBC__)
        QSKIP("only glibc's allocator keeps freed pages");
#endif
        constexpr int blocks = 8192;
        constexpr std::size_t blockSize = 4000; // 32 MB in all, below the size glibc maps on its own
        std::unique_ptr<char[]> kept;
        std::thread worker([&kept] {
            std::vector<std::unique_ptr<char[]>> built;
            built.reserve(blocks); // no block freed before the last allocation
            for (int i = 0; i < blocks; ++i) {
                built.emplace_back(new char[blockSize]);
                std::fill_n(built.back().get(), blockSize, char(i));
            }
            kept.reset(new char[64]); // above the freed blocks: the arena cannot simply shrink
        });
        worker.join();
        const qint64 before = residentBytes();
        QVERIFY(before > 0);

        giveBackFreedHeap();
        const qint64 after = residentBytes();
        QVERIFY2(
            before - after >= 24 * 1024 * 1024,
            qPrintable(
                QStringLiteral("resident %1 MiB before, %2 MiB after").arg(before >> 20).arg(after >> 20)));
    }
};

QTEST_GUILESS_MAIN(TestFreedHeap)
#include "tst_freedheap.moc"
