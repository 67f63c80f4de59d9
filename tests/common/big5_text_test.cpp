#include "common/big5_text.h"
#include "common/text_file.h"
#include "tests/support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// 中文 門禁 in Big5: A4 A4 A4 E5, AA F9 B8 54.
const QByteArray kChineseBig5("\xa4\xa4\xa4\xe5\xaa\xf9\xb8\x54");
const QString kChinese = QStringLiteral("中文門禁");

TEST(Big5Text, DecodesAndEncodesKnownBytes)
{
    EXPECT_EQ(decode_cp950(kChineseBig5), kChinese);
    EXPECT_EQ(encode_cp950(kChinese), kChineseBig5);
    EXPECT_EQ(encode_cp950(u"A1 \"x\""), QByteArray("A1 \"x\""));
}

struct WindowsPair
{
    const char *bytes;
    const char16_t *text;
};

class WindowsBig5 : public ::testing::TestWithParam<WindowsPair>
{};

// Where Microsoft's code page 950 differs from IBM's table: the bytes are
// python3's cp950 codec's.
TEST_P(WindowsBig5, ReadsAndWritesAsWindowsDoes)
{
    const QByteArray bytes = QByteArray::fromHex(GetParam().bytes);
    const QString text = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(decode_cp950(bytes), text) << GetParam().bytes;
    EXPECT_EQ(encode_cp950(text), bytes) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsBig5,
                         ::testing::Values(WindowsPair{"F9DA", u"恒"}, WindowsPair{"A1E3", u"～"},
                                           WindowsPair{"A3E1", u"€"}, WindowsPair{"A158", u"—"},
                                           WindowsPair{"B3AFF9DA", u"陳恒"},
                                           WindowsPair{"F9D6F9D7F9D8F9D9", u"碁銹裏墻"}));

TEST(Big5Text, WindowsTableIsThereAndUnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_TRUE(big5_available());
    EXPECT_EQ(encode_cp950(u"aé😀b"), QByteArray("a??b"));
    // Python's cp950 codec gives 1A for SUB: a text's own SUB is written as it is.
    EXPECT_EQ(encode_cp950(u"a\x1a大"), QByteArray("a\x1a\xa4\x6a"));
    EXPECT_EQ(decode_cp950(QByteArray("a\x1a")), u"a\x1a"_s);
}

// Which characters python3's cp950 codec cannot encode ('门'.encode('cp950')
// fails; '€' gives A3 E1, SUB gives 1A).
TEST(Big5Text, NamesTheCharactersBig5CannotHold)
{
    struct Case
    {
        QString text;
        QString outside;
    };
    const Case cases[] = {
        {u"Rec门"_s, u"门"_s},      {u"€大門\x1a~"_s, {}},
        {u"aé😀b門é😀"_s, u"é😀"_s},   {u"x"_s + QChar(0xD800) + u"y", QString(QChar(0xD800))},
        {u"\u00a0"_s, u"\u00a0"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(characters_outside_cp950(c.text), c.outside) << c.text.toStdString();
}

TEST(Big5Text, InvalidBytesBecomeReplacementCharacters)
{
    const QString replacement(QChar::ReplacementCharacter);
    // A lead byte followed by a byte that cannot trail it.
    EXPECT_EQ(decode_cp950(QByteArray("\xa4\xa4\xa4 A")), u"中" + replacement + u" A");
    // A lead byte cut off by the end of the file is not silently lost.
    EXPECT_EQ(decode_cp950(QByteArray("A\xa4", 2)), u"A" + replacement);
}

TEST(Big5Text, SplitsOnEveryLineEndStyle)
{
    EXPECT_EQ(split_lines(u"a\r\nb\nc\rd"), QStringList({u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(split_lines(u"a\r\n\r\n"), QStringList({u"a"_s, QString()}));
    EXPECT_TRUE(split_lines(u"").isEmpty());
    EXPECT_EQ(join_lines_crlf({u"a"_s, QString()}), u"a\r\n\r\n");
}

TEST(TextFile, AppendsWholeLinesInBig5)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.txt"_s);
    ASSERT_TRUE(append_text_line(path, kChinese));
    ASSERT_TRUE(append_text_line(path, u"second"));
    EXPECT_EQ(testing::read_bytes(path), kChineseBig5 + "\r\nsecond\r\n");
    EXPECT_FALSE(append_text_line(dir.filePath(u"missing/log.txt"_s), u"x"));
}

TEST(TextFile, WritesAtomicallyAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_s);
    ASSERT_TRUE(write_text_file(path, {kChinese, u"b"_s}));
    ASSERT_TRUE(write_text_file(path, {u"new"_s}));
    EXPECT_EQ(testing::read_bytes(path), QByteArray("new\r\n"));
    EXPECT_EQ(read_text_file(path), u"new\r\n"_s);

    QString error;
    EXPECT_FALSE(write_text_file(dir.filePath(u"missing/list.txt"_s), {u"x"_s}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(read_text_file(dir.filePath(u"absent.txt"_s)).has_value());
}

} // namespace
} // namespace vestra
