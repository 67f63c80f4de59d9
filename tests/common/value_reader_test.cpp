#include "common/value_reader.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using Kind = FieldValue::Kind;

std::vector<FieldValue> read_all(const QString &text)
{
    std::vector<FieldValue> values;
    ValueReader reader(text);
    while (auto value = reader.next())
        values.push_back(*value);
    return values;
}

struct ReadCase
{
    const char16_t *input;
    std::vector<FieldValue> expected;
};

class ValueReaderCases : public ::testing::TestWithParam<ReadCase>
{};

TEST_P(ValueReaderCases, ReadsValuesInOrder)
{
    EXPECT_EQ(read_all(QString::fromUtf16(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ValueReaderCases,
    ::testing::Values(
        ReadCase{u"\"a,b\"\r\n12\r\n#TRUE#\r\n\r\n#FALSE#\r\n",
                 {FieldValue::text(u"a,b"_s), FieldValue::number_text(u"12"_s),
                  FieldValue::boolean(true), FieldValue(), FieldValue::boolean(false)}},
        // Leading spaces skipped, trailing spaces of plain values removed.
        ReadCase{u"   \"x\"  \r\n  3.5  \n",
                 {FieldValue::text(u"x"_s), FieldValue::number_text(u"3.5"_s)}},
        // Text after a closing quote is skipped up to the comma or line end.
        ReadCase{u"\"abc\"junk,7\r\n",
                 {FieldValue::text(u"abc"_s), FieldValue::number_text(u"7"_s)}},
        // A comma outside quotes separates values inside one line.
        ReadCase{u"1,2\r\nword\r\n",
                 {FieldValue::number_text(u"1"_s), FieldValue::number_text(u"2"_s),
                  FieldValue::text(u"word"_s)}},
        // An unclosed quote runs to the end; the last line needs no line end.
        ReadCase{u"5\r\n\"open", {FieldValue::number_text(u"5"_s), FieldValue::text(u"open"_s)}},
        ReadCase{u"-1e3\r\n12abc\r\n",
                 {FieldValue::number_text(u"-1e3"_s), FieldValue::text(u"12abc"_s)}},
        // A comma ending the text is followed by an empty value.
        ReadCase{u"1,\"a\",", {FieldValue::number_text(u"1"_s), FieldValue::text(u"a"_s), {}}},
        ReadCase{u"1,", {FieldValue::number_text(u"1"_s), {}}}, ReadCase{u"", {}}));

TEST(FieldValue, ConvertsOnUse)
{
    EXPECT_EQ(FieldValue::text(u"1"_s).to_int(), 1);
    EXPECT_EQ(FieldValue::text(u" 12abc"_s).to_int(), 12);
    EXPECT_EQ(FieldValue::text(u"abc"_s).to_int(), 0);
    EXPECT_EQ(FieldValue().to_int(), 0);
    EXPECT_DOUBLE_EQ(FieldValue::number_text(u"2.5"_s).to_number(), 2.5);
    EXPECT_TRUE(FieldValue::text(u"1"_s).to_flag());
    EXPECT_FALSE(FieldValue::text(u"0"_s).to_flag());
    EXPECT_EQ(FieldValue::number(10).to_token(), u"10");
    EXPECT_EQ(FieldValue::number(0.5).to_token(), u"0.5");
    EXPECT_EQ(FieldValue::text(u"a b"_s).to_token(), u"\"a b\"");
    EXPECT_EQ(FieldValue().to_token(), QString());
}

TEST(FieldValue, BooleanRule)
{
    EXPECT_FALSE(FieldValue::boolean(false).to_bool());
    EXPECT_FALSE(FieldValue::number(0).to_bool());
    EXPECT_FALSE(FieldValue().to_bool());
    EXPECT_TRUE(FieldValue::boolean(true).to_bool());
    EXPECT_TRUE(FieldValue::number(-1).to_bool());
    EXPECT_TRUE(FieldValue::text(u"yes"_s).to_bool());
}

TEST(ValueWriter, JoinsTokensWithCommas)
{
    EXPECT_EQ(write_values({FieldValue::text(u"王,小明"_s), FieldValue::number(3), FieldValue()}),
              u"\"王,小明\",3,");
}

} // namespace
} // namespace vestra
