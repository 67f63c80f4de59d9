#include "common/typed_edit.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(TypedEdit, CharactersAddedByAnEditWhereverItWasMade)
{
    struct Case
    {
        const char16_t *before;
        const char16_t *after;
        const char16_t *added;
    };
    for (const Case &c : {
             Case{u"", u"8080", u"8080"}, Case{u"Gate", u"Ga,te", u","}, // typed in the middle
             Case{u"10.0", u"10.0.0.1", u".0.1"},                        // pasted at the end
             Case{u"a.b", u"a.b.", u"."},                   // one more of a character held
             Case{u"a.b", u"ab", u""},                      // deleted
             Case{u"abc", u"aXc", u"X"},                    // selection replaced
             Case{u"abab", u"abba", u""},                   // the same characters moved
             Case{u"Rec", u"Rec\U0001F600", u"\U0001F600"}, // both halves of a pair
         }) {
        EXPECT_EQ(characters_added(c.before, c.after), QString::fromUtf16(c.added))
            << QString::fromUtf16(c.before).toStdString() << " -> "
            << QString::fromUtf16(c.after).toStdString();
    }
}

TEST(TypedEdit, LimitBindsOnlyWhatTheEditAdds)
{
    struct Case
    {
        const char16_t *before;
        const char16_t *after;
        qsizetype limit;
        bool within;
    };
    for (const Case &c : {
             Case{u"1234", u"12345", 5, true},
             Case{u"12345", u"123456", 5, false},
             Case{u"", u"123456", 5, false},        // a paste past the limit
             Case{u"0004001", u"004001", 5, true},  // a longer value read in, shortened
             Case{u"0004001", u"0004002", 5, true}, // or changed in place
             Case{u"0004001", u"00040012", 5, false},
             Case{u"", u"anything at all", 0, true},
         }) {
        EXPECT_EQ(within_typing_limit(c.before, c.after, c.limit), c.within)
            << QString::fromUtf16(c.before).toStdString() << " -> "
            << QString::fromUtf16(c.after).toStdString();
    }
}

} // namespace
} // namespace vestra
