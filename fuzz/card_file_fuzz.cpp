#include "common/big5_text.h"
#include "station/cards/card_file.h"
#include "station/cards/card_number.h"
#include "station/cards/card_registry.h"

#include <cstddef>
#include <cstdint>

// The card file is edited by hand and exchanged as CSV, so its reader takes
// any bytes; every card it returns must write and read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<vestra::Card> cards =
        vestra::parse_card_text(vestra::decode_cp950(bytes), vestra::CardRegistry::kSlotCount);
    if (cards.size() > vestra::CardRegistry::kSlotCount)
        __builtin_trap();
    for (vestra::Card card : cards) {
        if (card.card_no.isEmpty())
            __builtin_trap();
        // Import takes numbers in either form; whatever it stores is two halves.
        const std::optional<QString> imported = vestra::imported_card_no(card.card_no);
        if (imported && !vestra::is_wg_number(*imported))
            __builtin_trap();
        card.card_no = vestra::pad_card_no(card.card_no);
        const QString fields =
            card.card_no + card.holder + card.rights + card.in_out + card.password;
        const bool has_quote = fields.contains(u'"');
        if (!has_quote && vestra::parse_card_line(vestra::card_line(card)) != card)
            __builtin_trap();
    }
    return 0;
}
