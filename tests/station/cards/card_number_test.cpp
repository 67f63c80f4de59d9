/*
 * Checks the conversions between a card's forms. A 32-bit card is written either as one decimal
 * number or as two five-digit halves, the upper and lower 16 bits, and the halves are what gets
 * stored. Typed, imported and displayed numbers pass through these functions, and hexadecimal
 * codes are reduced to a key for matching.
 */
#include "station/cards/card_number.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using Maybe = std::optional<QString>;

TEST(CardNumber, SingleNumberAndTwoHalvesConvertBothWays)
{
    struct Case
    {
        const char16_t *aba;
        Maybe wg;
    };
    for (const Case &c :
         {Case{u"0000012345", u"0000012345"_s}, Case{u"0000065536", u"0000100000"_s},
          Case{u"0000070000", u"0000104464"_s}, Case{u"4294967295", u"6553565535"_s},
          Case{u"65536", u"0000100000"_s}}) {
        // 70000 is 65536 + 4464, hence 00001 and 04464. Converting back yields ten digits, so the
        // short input 65536 is padded before comparing.
        const QString aba = QString::fromUtf16(c.aba);
        EXPECT_EQ(aba_to_wg(aba), c.wg) << aba.toStdString();
        EXPECT_EQ(wg_to_aba(*c.wg), aba.rightJustified(10, u'0')) << aba.toStdString();
    }
}

TEST(CardNumber, NumbersThatNameNo32BitCardAreRefused)
{
    for (const char16_t *aba : {u"4294967296", u"9999999999", u"00001.2345", u"", u"12345678901"})
        EXPECT_EQ(aba_to_wg(QString::fromUtf16(aba)), std::nullopt);
    // Either half can be too large: the lower is 65536 in the first number, the upper in the
    // second. The last has nine digits instead of ten.
    for (const char16_t *wg : {u"0000165536", u"6553600000", u"00001.2345", u"000012345"})
        EXPECT_EQ(typed_card_no(QString::fromUtf16(wg), CardForm::wg), std::nullopt);
}

TEST(CardNumber, ShownInTheChosenForm)
{
    EXPECT_EQ(shown_card_no(u"0000100000"_s, CardForm::aba), u"0000065536");
    EXPECT_EQ(shown_card_no(u"0000100000"_s, CardForm::wg), u"0000100000");
    // A stored number that is not two halves cannot convert; it is shown as it is.
    EXPECT_EQ(shown_card_no(u"0000099999"_s, CardForm::aba), u"0000099999");
}

TEST(CardNumber, ImportDetectsTheForm)
{
    struct Case
    {
        const char16_t *in_file;
        Maybe stored;
    };
    for (const Case &c :
         {Case{u"0004200001", u"0004200001"_s}, Case{u"0000070000", u"0000104464"_s},
          Case{u"70000", u"0000104464"_s}, Case{u"12345", u"0000012345"_s},
          Case{u"9999999999", std::nullopt}, Case{u"12a45", std::nullopt}}) {
        EXPECT_EQ(imported_card_no(QString::fromUtf16(c.in_file)), c.stored)
            << QString::fromUtf16(c.in_file).toStdString();
    }
}

TEST(CardNumber, CodesMatchOnTheirLastSixHexDigits)
{
    // Half 00042 is 2A and 12345 is 3039 in hexadecimal.
    EXPECT_EQ(card_code_of(u"0004212345"), u"002A3039");
    EXPECT_EQ(card_code_of(u"0029812345"), u"012A3039");
    EXPECT_EQ(card_code_of(u"6553565535"), u"FFFFFFFF");
    EXPECT_EQ(card_code_of(u"0000099999"), std::nullopt);

    // The key drops the top byte and ignores letter case. Fewer than six digits, or a character
    // that is not hexadecimal, gives no key.
    EXPECT_EQ(card_code_key(u"002A3039"), 0x2A3039u);
    EXPECT_EQ(card_code_key(u"012A3039"), 0x2A3039u);
    EXPECT_EQ(card_code_key(u"002a3039"), 0x2A3039u);
    EXPECT_EQ(card_code_key(u"00043039"), 0x043039u);
    EXPECT_EQ(card_code_key(u""), std::nullopt);
    EXPECT_EQ(card_code_key(u"2A303"), std::nullopt);
    EXPECT_EQ(card_code_key(u"00x2A303"), std::nullopt);
}

} // namespace
} // namespace vestra
