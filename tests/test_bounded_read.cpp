// Reading at most a limit: a regular file whole or cut at the limit, a FIFO
// whose writer writes in pieces, and no buffer of the whole limit for a
// small file.
#include "platform/bounded_read.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

struct FileCase {
    const char* name;
    qint64 size;
    qint64 limit;
    qint64 expected;
};

class ReadAtMostFile : public ::testing::TestWithParam<FileCase> {};

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

TEST_P(ReadAtMostFile, ReadsUpToTheLimit) {
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray content = Pattern(c.size);
    ASSERT_EQ(file.write(content), c.size);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray read = platform::ReadAtMost(file, c.limit);
    EXPECT_EQ(read, content.left(c.expected));
    EXPECT_EQ(file.error(), QFileDevice::NoError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAtMostFile,
    ::testing::Values(FileCase{"empty", 0, 100, 0}, FileCase{"small", 10, 100, 10},
                      FileCase{"one_under_the_limit", 99, 100, 99},
                      FileCase{"at_the_limit", 100, 100, 100},
                      FileCase{"over_the_limit", 101, 100, 100},
                      FileCase{"larger_than_the_first_steps", 300 * 1024, 1024 * 1024, 300 * 1024},
                      FileCase{"no_limit_left", 10, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The readers ask for one byte more than the largest file they take, 512 MB
// and more; a file of a few bytes must not cost a buffer of that size.
TEST(ReadAtMost, ASmallFileTakesASmallBuffer) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("klein")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Zeilenart]\n");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray read = platform::ReadAtMost(file, 512LL * 1024 * 1024 + 1);
    EXPECT_EQ(read, QByteArray("[Zeilenart]\n"));
    EXPECT_LT(read.capacity(), 1024);
}

// A FIFO says no size, and its writer's pieces arrive one by one: all of
// them are read, until the writer ends.
TEST(ReadAtMost, AFifoIsReadUntilItsWriterEnds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray piece = Pattern(100 * 1024);
    std::thread writer([&] {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        for (int i = 0; i < 3; ++i) {
            out.write(piece);
            std::this_thread::yield();
        }
    });
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray read = platform::ReadAtMost(in, 1024 * 1024);
    in.close();
    writer.join();
    EXPECT_EQ(read, piece + piece + piece);
}

} // namespace
