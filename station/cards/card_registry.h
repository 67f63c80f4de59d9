#pragma once

#include "station/cards/card.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vestra {

// The station's table of access cards and its card file. Used slots are
// contiguous from slot 0 and card numbers are unique; new cards are
// appended and a removed card's later neighbours move up by one slot.
// Every change is written with card_save by whoever made it.
class CardRegistry
{
public:
    static constexpr int kSlotCount = 1000;
    static const QString kFileName;   // Card_Data.txt
    static const QString kSaveFailed; // message prefix before the reason

    // The registry of the card file at path; empty until card_load.
    explicit CardRegistry(QString path);

    // Where the station keeps its card file: the site folder.
    static QString default_path();
    const QString &path() const { return path_; }

    // Reads the card file into slots 0, 1, 2, ...; a missing file leaves the
    // table empty; lines that hold no card are skipped; lines beyond the last
    // slot are ignored.
    void card_load();
    // Replaces the card file with the used slots. On failure the previous
    // file stays whole and error, when given, says why.
    bool card_save(QString *error = nullptr) const;

    // Used slots, which are slots 0 to count() - 1.
    int count() const { return static_cast<int>(cards_.size()); }
    bool full() const { return count() >= kSlotCount; }
    // The card in slot; an empty card for a free slot.
    Card card(int slot) const;
    const QList<Card> &cards() const { return cards_; }

    // Appends to the first free slot; false when all slots are used. Double
    // quotes are dropped from every field, since the file cannot hold them.
    bool append(Card card);
    // Removes a used slot; the cards after it move up by one.
    void remove(int slot);
    void set_rights(int slot, const QString &rights);
    void set_holder_and_password(int slot, const QString &holder, const QString &password);
    void set_in_out(int slot, const QString &in_out);

    // Lookups over the used slots, first match from slot 0 (or from_slot).
    std::optional<int> find_by_number(QStringView card_no) const;
    // By the eight hexadecimal digits a controller reports for a card; looked
    // up in an index, since it runs on every swipe.
    std::optional<int> find_by_code(QStringView card_code) const;
    std::optional<int> find_by_holder(QStringView holder, int from_slot) const;

private:
    bool used(int slot) const { return slot >= 0 && slot < count(); }
    // Only a card's number makes its code, and only loading, appending and
    // removing change numbers or slots: those keep the index in step.
    void index_codes();
    void index_code(int slot);

    QString path_;
    QList<Card> cards_;
    QHash<quint32, int> code_slots_; // card code key to the first slot with it
};

} // namespace vestra
