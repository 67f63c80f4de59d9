/*
 * Lays out the card management window in code and passes what the user does to a CardEditor, which
 * holds the working state. Most actions go through run: the box texts are copied into the editor,
 * the action works on them, and show_state writes the editor's state back to the widgets. The
 * editor therefore decides what the boxes and the list show and which buttons are enabled.
 * Activating the window, alone or in an MDI frame, refreshes the data and clears the boxes.
 */
#include "station/cards/ui/setting.h"

#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"
#include "station/cards/ui/text_rule_validator.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace vestra {
namespace {

const QString kCaption = QStringLiteral("卡片管理");
const QString kAddCaption = QStringLiteral("新增");
const QString kCancelCaption = QStringLiteral("取消");
const QString kLevelTip =
    QStringLiteral("使用權限說明：0=停用  1=一般  2=允許查詢  3=允許傳訊  4=允許控制  5=無限制");
const QString kDoorMaskTip = QStringLiteral("自左至右編碼，1表示允許開門，0表示無權開門");

// Makes a line edit that refuses texts its rule does not allow. The validator is a child of the
// edit and is deleted with it.
QLineEdit *box(QWidget *parent, const char *name, QRect twips, TextRuleValidator::Rule rule)
{
    auto *edit = place(new QLineEdit(parent), name, twips);
    edit->setValidator(new TextRuleValidator(rule, edit));
    return edit;
}

// QLineEdit::setText moves the cursor to the end and drops the selection and the undo history,
// even for an equal text. Skipping equal texts spares a box the user is working in, since
// show_state runs after each action.
void set_text_if_changed(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

Setting::Setting(CardRegistry &registry, QWidget *parent)
    : QWidget(parent)
    , editor_(registry)
{
    setObjectName(QStringLiteral("Setting"));
    setWindowTitle(kCaption);
    build_widgets();
    // The refresh goes through run, which reads the boxes and updates the list, so it must come
    // after build_widgets. Before that the widget pointers are null.
    refresh_data(true);
}

void Setting::build_widgets()
{
    // Sizes and positions in this method are given in twips, 1440 to the inch, and converted to
    // pixels by the helpers.
    setFixedSize(twips_to_pixels(8100), twips_to_pixels(8400));

    make_label(this, QStringLiteral("卡         號："), "card_no_label",
               twips_rect(150, 180, 1275, 300));
    card_no_box_ = box(this, "card_no_box", twips_rect(1425, 150, 2250, 330),
                       &CardEditor::card_no_text_allowed);
    make_label(this, QStringLiteral("格         式："), "format_label",
               twips_rect(150, 630, 1275, 300));
    format_wg_ = place(new QRadioButton(QStringLiteral("WG"), this), "format_wg",
                       twips_rect(1425, 600, 900, 330));
    format_aba_ = place(new QRadioButton(QStringLiteral("ABA"), this), "format_aba",
                        twips_rect(2400, 600, 900, 330));
    format_wg_->setChecked(true);
    // The group makes the two formats exclusive: checking one unchecks the other.
    auto *formats = new QButtonGroup(this);
    formats->addButton(format_wg_);
    formats->addButton(format_aba_);

    add_button_ = make_button(this, kAddCaption, "add_button", twips_rect(6000, 150, 1350, 390));
    confirm_button_ = make_button(this, QStringLiteral("確定"), "confirm_button",
                                  twips_rect(6000, 600, 1350, 390));
    delete_button_ = make_button(this, QStringLiteral("刪除"), "delete_button",
                                 twips_rect(6000, 1050, 1350, 390));

    make_label(this, QStringLiteral("持  卡  人："), "holder_label",
               twips_rect(150, 1080, 1275, 300));
    holder_box_ =
        box(this, "holder_box", twips_rect(1425, 1050, 2250, 330), &CardEditor::free_text_allowed);

    make_label(this, QStringLiteral("使用權限："), "level_label", twips_rect(150, 1530, 1275, 300));
    level_box_ =
        box(this, "level_box", twips_rect(1425, 1500, 600, 330), &CardEditor::level_text_allowed);
    level_list_ = place(new QComboBox(this), "level_list", twips_rect(2175, 1500, 1500, 330));
    level_list_->setPlaceholderText(QStringLiteral("權限"));
    for (const char16_t *level : {u"0", u"1", u"2", u"3", u"4", u"5"})
        level_list_->addItem(QString::fromUtf16(level));
    // A combo box selects its first item when items are added to an empty one. Index -1 undoes
    // that, so the placeholder shows and no level seems chosen.
    level_list_->setCurrentIndex(-1);
    level_list_->setToolTip(kLevelTip);

    make_label(this, QStringLiteral("MSN密碼："), "password_label",
               twips_rect(150, 1980, 1275, 300));
    password_box_ = box(this, "password_box", twips_rect(1425, 1950, 2250, 330),
                        &CardEditor::free_text_allowed);
    password_box_->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown in place of each typed character.
    password_box_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    auto *password_change = make_button(this, QStringLiteral("更改"), "password_change_button",
                                        twips_rect(3825, 1935, 900, 360));

    make_label(this, QStringLiteral("開門權限："), "door_mask_label",
               twips_rect(150, 2430, 1275, 300));
    door_mask_box_ = box(this, "door_mask_box", twips_rect(1425, 2400, 2250, 330),
                         &CardEditor::door_mask_text_allowed);
    door_mask_box_->setToolTip(kDoorMaskTip);
    door_mask_change_button_ = make_button(this, QStringLiteral("更改"), "door_mask_change_button",
                                           twips_rect(3825, 2385, 900, 360));

    make_label(this, QStringLiteral("訊息："), "message_label", twips_rect(150, 2880, 1275, 300));
    message_line_ = make_label(this, QString(), "message_line", twips_rect(1425, 2880, 6300, 300));

    make_label(this, QStringLiteral("卡          號   |"), "list_heading_0",
               twips_rect(150, 3330, 1800, 270));
    make_label(this, QStringLiteral("持卡人 |"), "list_heading_1",
               twips_rect(1950, 3330, 1050, 270));
    make_label(this, QStringLiteral("權  限 |"), "list_heading_2",
               twips_rect(3000, 3330, 1050, 270));
    make_label(this, QStringLiteral("進/出 "), "list_heading_3", twips_rect(4050, 3330, 900, 270));
    card_list_ = place(new QListWidget(this), "card_list", twips_rect(150, 3600, 7650, 3000));

    make_label(this, QStringLiteral("檔案匯出/入："), "export_label",
               twips_rect(150, 6810, 1425, 300));
    path_box_ = place(new QLineEdit(this), "path_box", twips_rect(1575, 6780, 3000, 330));
    auto *choose_path = make_button(this, QStringLiteral("選擇路徑"), "choose_path_button",
                                    twips_rect(4650, 6765, 1125, 360));
    auto *export_button = make_button(this, QStringLiteral("匯出"), "export_button",
                                      twips_rect(5850, 6765, 900, 360));
    auto *import_button = make_button(this, QStringLiteral("匯入"), "import_button",
                                      twips_rect(6825, 6765, 900, 360));

    make_label(this, QStringLiteral("權限說明："), "legend_label",
               twips_rect(150, 7290, 1275, 300));
    const char16_t *legend[] = {u"0 = 停用",     u"1 = 一般",     u"2 = 允許觀看",
                                u"3 = 允許查詢", u"4 = 允許控制", u"5 = 無限制"};
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "legend_" + QByteArray::number(i);
        // Three entries to a row: entry 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so it stands at
        // x = 1425 + 2100 = 3525 and y = 7290 + 330 = 7620.
        make_label(this, QString::fromUtf16(legend[i]), name.constData(),
                   twips_rect(1425 + (i % 3) * 2100, 7290 + (i / 3) * 330, 2000, 300));
    }

    // One signal covers both choices, because the buttons are exclusive: it brings true when ABA
    // is picked and false when WG takes over.
    connect(format_aba_, &QRadioButton::toggled, this,
            [this](bool aba) { editor_.set_form(aba ? CardForm::aba : CardForm::wg); });
    // toggle_add has no outcome to report, so an empty notice is returned for run. The message
    // line then keeps its text, while show_state updates the buttons for the new mode.
    connect(add_button_, &QPushButton::clicked, this, [this] {
        run([this] {
            editor_.toggle_add();
            return CardNotice{};
        });
    });
    connect(confirm_button_, &QPushButton::clicked, this,
            [this] { run([this] { return editor_.confirm_add(); }); });
    connect(delete_button_, &QPushButton::clicked, this,
            [this] { run([this] { return editor_.delete_selected(); }); });
    // The activated signal comes only from the user's choice, also when the same level is picked
    // again, and not from index changes made in code. The level is taken from the item's text, not
    // from its index.
    connect(level_list_, &QComboBox::activated, this, [this](int index) {
        const QString level = level_list_->itemText(index);
        run([this, level] { return editor_.change_level(level); });
    });
    connect(password_change, &QPushButton::clicked, this,
            [this] { run([this] { return editor_.change_holder_and_password(); }); });
    connect(door_mask_change_button_, &QPushButton::clicked, this,
            [this] { run([this] { return editor_.change_door_mask(); }); });
    // A click selects even the line already current; arrow keys move the selection too.
    const auto select = [this](int slot) { run([this, slot] { return editor_.select(slot); }); };
    // The row in the list is passed on as the card's slot. A click on another line fires this
    // signal and currentRowChanged, so select then runs twice with the same slot.
    connect(card_list_, &QListWidget::itemClicked, this,
            [this, select](QListWidgetItem *item) { select(card_list_->row(item)); });
    // A row of -1 means that no line is current, which is not a choice of a card.
    connect(card_list_, &QListWidget::currentRowChanged, this, [select](int row) {
        if (row >= 0)
            select(row);
    });
    connect(choose_path, &QPushButton::clicked, this, &Setting::choose_path);
    connect(export_button, &QPushButton::clicked, this, &Setting::export_cards);
    // The path is read at the moment of the click, so a typed path works as well as one filled in
    // by choose_path.
    connect(import_button, &QPushButton::clicked, this,
            [this] { run([this] { return editor_.import_from(path_box_->text()); }); });
}

void Setting::refresh_data(bool text_clear)
{
    run([this, text_clear] { return editor_.refresh_data(text_clear); });
}

bool Setting::event(QEvent *event)
{
    // Qt hands WindowActivate down to child widgets, so inside an MDI area it would also arrive
    // when the whole main window comes to the front. There on_frame_state_changed decides instead,
    // and typed text survives a switch to another program and back.
    if (event->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        refresh_data(true);
    // The MDI frame becomes the parent only after this widget is constructed, so its signal can be
    // connected no earlier than this.
    if (event->type() == QEvent::ParentChange)
        follow_mdi_activation();
    return QWidget::event(event);
}

void Setting::follow_mdi_activation()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    // A further parent change may find the same frame again. The unique connection keeps one
    // activation from refreshing twice.
    connect(frame, &QMdiSubWindow::windowStateChanged, this, &Setting::on_frame_state_changed,
            Qt::UniqueConnection);
}

void Setting::on_frame_state_changed(Qt::WindowStates old_state, Qt::WindowStates new_state)
{
    // Only the step from inactive to active counts. Maximizing a frame that is already active
    // changes its state too, but the active flag is set before and after, so the boxes are not
    // cleared.
    if (!(old_state & Qt::WindowActive) && (new_state & Qt::WindowActive))
        refresh_data(true);
}

void Setting::run(const std::function<CardNotice()> &action)
{
    // This is a reference into the editor, so the action sees the typed texts and may change them.
    // Without the copy, show_state would overwrite what the user typed with the editor's older
    // texts.
    CardBoxes &boxes = editor_.boxes();
    boxes.card_no = card_no_box_->text();
    boxes.holder = holder_box_->text();
    boxes.level = level_box_->text();
    boxes.password = password_box_->text();
    boxes.door_mask = door_mask_box_->text();
    const CardNotice notice = action();
    show_state();
    // An action with nothing to say leaves the previous message standing.
    if (!notice.message.isEmpty())
        message_line_->setText(notice.message);
    if (notice.beep)
        QApplication::beep();
}

void Setting::show_state()
{
    const CardBoxes &boxes = editor_.boxes();
    set_text_if_changed(card_no_box_, boxes.card_no);
    set_text_if_changed(holder_box_, boxes.holder);
    set_text_if_changed(level_box_, boxes.level);
    set_text_if_changed(password_box_, boxes.password);
    set_text_if_changed(door_mask_box_, boxes.door_mask);

    // Rebuilt only when it changed, so a click's own item outlives its signal;
    // showing the state never counts as the user choosing a line.
    const QSignalBlocker quiet(card_list_);
    const QStringList lines = editor_.list_lines();
    // shown_lines_ is the copy of what the list widget holds, so it must be changed together with
    // the widget.
    if (lines != shown_lines_) {
        card_list_->clear();
        card_list_->addItems(lines);
        shown_lines_ = lines;
    }
    // Set even when the lines are unchanged, because the selection can move without them. With no
    // card selected, -1 leaves the list without a current line.
    card_list_->setCurrentRow(editor_.selected().value_or(-1));

    // Adding is a mode of its own: the add button turns into cancel, confirm becomes available,
    // and the actions for an existing card are locked until the mode ends.
    const bool adding = editor_.adding();
    add_button_->setText(adding ? kCancelCaption : kAddCaption);
    confirm_button_->setEnabled(adding);
    delete_button_->setEnabled(!adding);
    door_mask_change_button_->setEnabled(!adding);
    level_list_->setEnabled(!adding);
}

void Setting::choose_path()
{
    // A cancelled dialog returns nothing, and the path already in the box stays.
    if (const std::optional<QString> path =
            prompts().ask_open_file(this, windowTitle(), CardEditor::kFileFilter))
        path_box_->setText(*path);
}

void Setting::export_cards()
{
    // Export asks for its own target and does not use the path box. The path can be captured by
    // reference because run calls the action before it returns.
    if (const std::optional<QString> path =
            prompts().ask_save_file(this, windowTitle(), CardEditor::kFileFilter))
        run([this, &path] { return editor_.export_to(*path); });
}

} // namespace vestra
