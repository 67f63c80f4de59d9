#pragma once

#include "station/cards/card_editor.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vestra {

// The card management window. It shows the registry it is given and
// rebuilds its list, clearing the boxes, each time it is activated, whether
// on its own or inside an MDI area.
class Setting : public QWidget
{
    Q_OBJECT

public:
    explicit Setting(CardRegistry &registry, QWidget *parent = nullptr);

    void refresh_data(bool text_clear);

protected:
    bool event(QEvent *event) override;

private:
    void build_widgets();
    void follow_mdi_activation();
    void on_frame_state_changed(Qt::WindowStates old_state, Qt::WindowStates new_state);
    // Copies the boxes to the editor, runs the action, then shows its outcome.
    void run(const std::function<CardNotice()> &action);
    void show_state();
    void choose_path();
    void export_cards();

    CardEditor editor_;

    QLineEdit *card_no_box_ = nullptr;
    QRadioButton *format_wg_ = nullptr;
    QRadioButton *format_aba_ = nullptr;
    QPushButton *add_button_ = nullptr;
    QPushButton *confirm_button_ = nullptr;
    QPushButton *delete_button_ = nullptr;
    QLineEdit *holder_box_ = nullptr;
    QLineEdit *level_box_ = nullptr;
    QComboBox *level_list_ = nullptr;
    QLineEdit *password_box_ = nullptr;
    QLineEdit *door_mask_box_ = nullptr;
    QPushButton *door_mask_change_button_ = nullptr;
    QLabel *message_line_ = nullptr;
    QListWidget *card_list_ = nullptr;
    QLineEdit *path_box_ = nullptr;
    QStringList shown_lines_;
};

} // namespace vestra
