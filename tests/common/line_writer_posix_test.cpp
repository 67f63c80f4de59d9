#include "common/line_writer.h"

#include <QList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vestra {
namespace {

// Both ends of a pipe or a socket pair, closed at the end of the test.
struct Ends
{
    int read = -1;
    int write = -1;
    ~Ends()
    {
        ::close(read);
        ::close(write);
    }
};

// Everything the reader can take now, without waiting.
QByteArray drain(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray all;
    char chunk[65536];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        all.append(chunk, n);
    return all;
}

QByteArray numbered(int n)
{
    return "door line " + QByteArray::number(n) + ' ' + QByteArray(80, '.');
}

TEST(LineWriter, APipeNobodyReadsDropsWholeLinesAndLaterSaysHowMany)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const Ends pipe_ends{fds[0], fds[1]};

    constexpr int kLines = 3000; // about 280 KB, more than a pipe holds
    LineWriter writer(pipe_ends.write);
    for (int i = 0; i < kLines; ++i)
        writer.write_line(numbered(i)); // returns although nobody reads
    ASSERT_GT(writer.dropped(), 0);
    EXPECT_NE(::fcntl(pipe_ends.write, F_GETFL) & O_NONBLOCK, 0);

    // What came through is the first lines, whole and in order.
    const QList<QByteArray> lines = drain(pipe_ends.read).split('\n');
    ASSERT_EQ(lines.last(), QByteArray()) << "the last line is whole";
    const qsizetype through = lines.size() - 1;
    for (qsizetype i = 0; i < through; ++i)
        ASSERT_EQ(lines[i], numbered(static_cast<int>(i)));
    EXPECT_EQ(through + writer.dropped(), kLines);

    // Once read, the next line comes after the count of those dropped.
    const qint64 dropped = writer.dropped();
    writer.write_line("after");
    EXPECT_EQ(drain(pipe_ends.read),
              "-- " + QByteArray::number(dropped)
                  + " lines dropped: the output was not being read --\nafter\n");
    EXPECT_EQ(writer.dropped(), 0);
}

TEST(LineWriter, ALineTakenInPartIsFinishedBeforeTheNext)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const Ends pair{fds[0], fds[1]};
    const int small = 4096;
    ::setsockopt(pair.write, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    const QByteArray long_line(1 << 20, 'x'); // far more than the socket holds
    LineWriter writer(pair.write);
    writer.write_line(long_line);
    writer.write_line("dropped while the long line is unfinished");
    EXPECT_EQ(writer.dropped(), 1);

    // The reader takes what is there, the writer goes on, until something
    // beyond the long line has come.
    QByteArray received;
    for (int round = 0; round < 100000 && received.size() <= long_line.size() + 1; ++round) {
        writer.write_line("next");
        received += drain(pair.read);
    }
    ASSERT_GT(received.size(), long_line.size());
    ASSERT_TRUE(received.startsWith(long_line) && received[long_line.size()] == '\n')
        << "the long line, never cut";
    const QList<QByteArray> after = received.mid(long_line.size() + 1).split('\n');
    ASSERT_GE(after.size(), 3);
    EXPECT_TRUE(after[0].startsWith("-- ")) << after[0].constData();
    EXPECT_EQ(after[1], "next");
}

TEST(LineWriter, AFileIsLeftBlockingAndGetsEveryLine)
{
    char name[] = "/tmp/line_writer_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    {
        LineWriter writer(fd);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        writer.write_line("one");
        writer.write_line("two");
        EXPECT_EQ(writer.dropped(), 0);
    }
    QByteArray content(16, '\0');
    EXPECT_EQ(::pread(fd, content.data(), content.size(), 0), 8);
    EXPECT_EQ(content.left(8), "one\ntwo\n");
    ::close(fd);
}

} // namespace
} // namespace vestra
