/*
 * Decides whether a door lets a registered card through and words the message line for the result.
 * decide_card looks at the usage level, then the door mask, then the one-in-one-out flag, and the
 * first refusal wins. It stores nothing: a pass carries the new in_out text for the caller to
 * keep.
 */
#include "station/card_decision.h"

#include "eventlog/log_line.h"

namespace vestra {

QString Card_data4Treat(const QString &InOutData, int index, int InOutType)
{
    QString result = InOutData;
    if (result.size() < index + 1)
        result = result.leftJustified(index + 1, u' ');
    result[index] = QChar(u'0' + (InOutType == 1 ? 1 : 0));
    return result;
}

CardDecision decide_card(const Card &card, int reader_station, int door_index, bool one_in_one_out,
                         ReaderDirection direction)
{
    using Verdict = CardDecision::Verdict;
    if (card.rights.startsWith(u'0'))
        return {Verdict::disabled, {}, {}};
    // The level is character 0, so station n reads character n: rights "2101" admit at stations 1
    // and 3 but not at 2. Past the end mid() gives empty text, which refuses.
    if (card.rights.mid(reader_station, 1) != u"1")
        return {Verdict::not_allowed, {}, {}};

    const bool entry = direction == ReaderDirection::entry;
    const QString flag = card.in_out.mid(door_index, 1);
    // A space or a missing flag matches neither test, so a card of unknown state passes in either
    // direction.
    if (one_in_one_out) {
        if (entry && flag == u"1")
            return {Verdict::already_in, {}, {}};
        if (!entry && flag == u"0")
            return {Verdict::already_out, {}, {}};
    }
    return {Verdict::pass, Card_data4Treat(card.in_out, door_index, entry ? 1 : 0),
            entry ? kLogEntryWord : kLogExitWord};
}

QString card_message(const CardDecision &decision, const Card &card, const QString &display_number)
{
    using Verdict = CardDecision::Verdict;
    switch (decision.verdict) {
    case Verdict::disabled:
        return QStringLiteral(" 卡號 ") + display_number + QStringLiteral(" 已停用");
    case Verdict::not_allowed:
        return u' ' + card.holder + display_number + QStringLiteral(" 無權限通過");
    case Verdict::already_in:
        return QStringLiteral(" 進出管制 ") + display_number + QStringLiteral(" 已進");
    case Verdict::already_out:
        return QStringLiteral(" 進出管制 ") + display_number + QStringLiteral(" 已出");
    case Verdict::pass:
        break;
    }
    return u' ' + display_number + u' ' + card.holder + u' ' + decision.in_out;
}

} // namespace vestra
