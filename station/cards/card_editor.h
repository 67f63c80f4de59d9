#pragma once

#include "station/cards/card_number.h"
#include "station/cards/card_registry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// The texts of the card management window's boxes.
struct CardBoxes
{
    QString card_no;
    QString holder;
    QString level;
    QString password;
    QString door_mask;

    friend bool operator==(const CardBoxes &, const CardBoxes &) = default;
};

// What the message line shows after an action; an empty message leaves it.
struct CardNotice
{
    QString message;
    bool beep = false;
};

// The decisions of the card management window, free of widgets: the boxes'
// texts, the selected slot, browse or add mode, and every button's rule.
// The window copies its boxes in before an action and shows them after.
class CardEditor
{
public:
    explicit CardEditor(CardRegistry &registry);

    CardBoxes &boxes() { return boxes_; }
    const CardBoxes &boxes() const { return boxes_; }
    CardForm form() const { return form_; }
    void set_form(CardForm form) { form_ = form; }
    std::optional<int> selected() const { return selected_; }
    bool adding() const { return adding_; }

    // One line per used slot, in slot order.
    QStringList list_lines() const;

    // With text_clear, forgets the selection and empties every box but the
    // password's.
    CardNotice refresh_data(bool text_clear);
    CardNotice select(int slot);
    // "新增" and "取消".
    void toggle_add();
    CardNotice confirm_add();
    CardNotice change_level(const QString &level);
    CardNotice change_door_mask();
    CardNotice change_holder_and_password();
    CardNotice delete_selected();
    CardNotice export_to(const QString &path) const;
    // Nothing happens when path is empty or names no file.
    CardNotice import_from(const QString &path);

    // What each box accepts; the window rejects any edit that breaks it, and
    // shortening a text never does.
    static bool card_no_text_allowed(QStringView text);
    static bool level_text_allowed(QStringView text);
    static bool door_mask_text_allowed(QStringView text);
    static bool free_text_allowed(QStringView text);

    static const QString kFileFilter;
    static const QString kRegistryFull;

private:
    CardNotice saved(const QString &message);
    bool card_no_box_empty() const { return boxes_.card_no.isEmpty(); }

    CardRegistry &registry_;
    CardBoxes boxes_;
    CardForm form_ = CardForm::wg;
    std::optional<int> selected_;
    bool adding_ = false;
};

} // namespace vestra
