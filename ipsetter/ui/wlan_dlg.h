#pragma once

#include "ipsetter/codec/wlan_settings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace vestra {

class InputFilter;

// "Wireless Setting". Kept by the main window from its first use, so the
// values stay for the next device. exec() accepts on a confirmed "Save"
// (the settings are then settings()) and rejects on "Skip".
class CWlanDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CWlanDlg(QWidget *parent = nullptr);

    const WlanSettings &settings() const { return settings_; }
    int exec() override; // sets the controls from the kept values first

    // Handlers, public so tests call them as the controls do.
    void encryption_toggled(bool on);
    void key_length_chosen(int index);
    void hex_chosen();
    void ascii_chosen();
    void save();
    void skip();

private:
    void load();
    WlanSettings from_controls() const;
    void set_key_limits();

    WlanSettings settings_;
    bool hex_format_ = false; // the format the key fields hold now
    QRadioButton *infrastructure_;
    QRadioButton *adhoc_;
    QLineEdit *ssid_;
    QComboBox *channel_;
    QComboBox *tx_rate_;
    QComboBox *preamble_;
    QCheckBox *encryption_;
    QComboBox *auth_mode_;
    QComboBox *key_length_;
    QRadioButton *ascii_;
    QRadioButton *hex_;
    std::array<QRadioButton *, 4> key_in_use_{};
    std::array<QLineEdit *, 4> keys_{};
    std::array<InputFilter *, 4> key_filters_{};
    int key_limit_ = 0; // characters a key takes by typing
};

} // namespace vestra
