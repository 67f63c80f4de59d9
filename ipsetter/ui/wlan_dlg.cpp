/*
 * Lets the user edit one set of wireless settings and keeps it between runs of the dialog. load()
 * copies settings_ into the controls, from_controls() reads them back, and save() stores the
 * result, checks it and asks for confirmation before accepting. The four key fields share one
 * format and one length limit. set_key_limits() has to run after a change of hex_format_ or of the
 * chosen length, because the typing filters use the limit it stores.
 */
#include "ipsetter/ui/wlan_dlg.h"

#include "common/typed_edit.h"
#include "common/ui/controls.h"
#include "common/ui/input_filter.h"
#include "common/ui/user_prompts.h"
#include "ipsetter/codec/wlan_keys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vestra {

namespace {

QComboBox *make_list(QWidget *parent, QAnyStringView name, const QRect &geometry,
                     const QStringList &items)
{
    auto *list = place(new QComboBox(parent), name, geometry);
    list->addItems(items);
    return list;
}

} // namespace

CWlanDlg::CWlanDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CWlanDlg"));
    setWindowTitle(QStringLiteral("Wireless Setting"));
    setFixedSize(430, 470);

    make_label(this, QStringLiteral("Wireless Interface"), "heading", QRect(15, 10, 300, 20));
    make_label(this, QStringLiteral("Connection Mode :"), "mode_label", QRect(15, 40, 140, 20));
    // Radio buttons with the same parent exclude one another by default. The mode pair and the
    // ASCII/HEX pair both sit on the dialog, so each needs its own group or choosing one would
    // clear the other.
    auto *modes = new QButtonGroup(this);
    infrastructure_ = place(new QRadioButton(QStringLiteral("Infrastructure"), this),
                            "infrastructure", QRect(160, 40, 120, 20));
    adhoc_ =
        place(new QRadioButton(QStringLiteral("Adhoc"), this), "adhoc", QRect(290, 40, 100, 20));
    modes->addButton(infrastructure_);
    modes->addButton(adhoc_);

    make_label(this, QStringLiteral("SSID                       :"), "ssid_label",
               QRect(15, 70, 140, 20));
    ssid_ = place(new QLineEdit(this), "ssid", QRect(160, 68, 250, 22));

    // The lists are filled in index order because load() and from_controls() use a box's index as
    // the stored value. Channels count from 1, so index 0 is channel 1.
    QStringList channels;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        channels.append(QString::number(channel));
    QStringList rates;
    for (int i = 0; i < kTxRateCount; ++i)
        rates.append(tx_rate_list_text(i));
    QStringList auth_modes;
    for (int i = 0; i < kAuthModeCount; ++i)
        auth_modes.append(auth_mode_list_text(i));
    QStringList key_lengths;
    for (int i = 0; i < kKeyLengthCount; ++i)
        key_lengths.append(key_length_text(i));

    make_label(this, QStringLiteral("Wireless channel   :"), "channel_label",
               QRect(15, 100, 140, 20));
    channel_ = make_list(this, "channel", QRect(160, 98, 120, 22), channels);
    make_label(this, QStringLiteral("TX rate                    :"), "rate_label",
               QRect(15, 130, 140, 20));
    tx_rate_ = make_list(this, "tx_rate", QRect(160, 128, 120, 22), rates);
    make_label(this, QStringLiteral("Preamble                :"), "preamble_label",
               QRect(15, 160, 140, 20));
    preamble_ =
        make_list(this, "preamble", QRect(160, 158, 160, 22), {preamble_text(0), preamble_text(1)});

    encryption_ = place(new QCheckBox(QStringLiteral("Data Encryption"), this), "encryption",
                        QRect(15, 195, 200, 20));
    make_label(this, QStringLiteral("Auth Mode               :"), "auth_label",
               QRect(15, 225, 140, 20));
    auth_mode_ = make_list(this, "auth_mode", QRect(160, 223, 120, 22), auth_modes);
    make_label(this, QStringLiteral("WEP key length      :"), "key_length_label",
               QRect(15, 255, 140, 20));
    key_length_ = make_list(this, "key_length", QRect(160, 253, 120, 22), key_lengths);
    auto *formats = new QButtonGroup(this);
    ascii_ =
        place(new QRadioButton(QStringLiteral("ASCII"), this), "ascii", QRect(290, 240, 80, 20));
    hex_ = place(new QRadioButton(QStringLiteral("HEX"), this), "hex", QRect(290, 262, 80, 20));
    formats->addButton(ascii_);
    formats->addButton(hex_);

    auto *group = place(new QGroupBox(QStringLiteral("Change Encryption WEP key"), this),
                        "key_group", QRect(15, 290, 400, 130));
    auto *in_use = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        const auto index = static_cast<std::size_t>(i);
        key_in_use_[index] =
            place(new QRadioButton(QString::number(i + 1), group),
                  QStringLiteral("key_in_use_%1").arg(i), QRect(10, 22 + 26 * i, 40, 20));
        in_use->addButton(key_in_use_[index]);
        keys_[index] = place(new QLineEdit(group), QStringLiteral("key_%1").arg(i),
                             QRect(55, 20 + 26 * i, 330, 22));
        // The limit binds typing only: the "a" a conversion puts after a
        // high last byte is one character more, and stays.
        key_filters_[index] =
            new InputFilter(keys_[index], [this](const QString &before, const QString &after) {
                // key_limit_ is read through this at each edit, so a new length or format takes
                // effect without making new filters.
                return within_typing_limit(before, after, key_limit_);
            });
    }

    auto *save_button = make_button(this, QStringLiteral("Save"), "save", QRect(230, 430, 85, 28));
    auto *skip_button = make_button(this, QStringLiteral("Skip"), "skip", QRect(325, 430, 85, 28));
    connect(save_button, &QPushButton::clicked, this, &CWlanDlg::save);
    connect(skip_button, &QPushButton::clicked, this, &CWlanDlg::skip);
    connect(encryption_, &QCheckBox::toggled, this, &CWlanDlg::encryption_toggled);
    // activated comes from the user's choice alone, unlike currentIndexChanged. Otherwise load()
    // would set the index and run the handler that empties the keys.
    connect(key_length_, &QComboBox::activated, this, &CWlanDlg::key_length_chosen);
    // clicked, not toggled, for both formats: setChecked() from code then starts no conversion of
    // the key texts.
    connect(hex_, &QRadioButton::clicked, this, &CWlanDlg::hex_chosen);
    connect(ascii_, &QRadioButton::clicked, this, &CWlanDlg::ascii_chosen);
    // The handlers can be called before the first exec(), so the controls are given the values of
    // settings_ here already.
    load();
}

// Loading again at each run drops edits that never reached save(), such as those made before a
// Skip.
int CWlanDlg::exec()
{
    load();
    return QDialog::exec();
}

void CWlanDlg::load()
{
    const WlanSettings &s = settings_;
    (s.adhoc ? adhoc_ : infrastructure_)->setChecked(true);
    ssid_->setText(s.ssid);
    channel_->setCurrentIndex(s.channel - 1);
    tx_rate_->setCurrentIndex(s.tx_rate_index);
    preamble_->setCurrentIndex(s.preamble_index);
    encryption_->setChecked(s.encryption);
    auth_mode_->setCurrentIndex(s.auth_mode_index);
    key_length_->setCurrentIndex(s.key_length_index);
    hex_format_ = s.hex_format;
    (s.hex_format ? hex_ : ascii_)->setChecked(true);
    // key_in_use counts from 1, so key 1 is element 0. A value outside 1 to 4 would index outside
    // the array.
    key_in_use_[static_cast<std::size_t>(s.key_in_use - 1)]->setChecked(true);
    // Works from the length box and hex_format_, so both must be set before this call.
    set_key_limits();
    for (std::size_t i = 0; i < 4; ++i)
        key_filters_[i]->show_text(s.keys[i]);
    // Called directly because toggled is not emitted when setChecked() leaves the state as it was,
    // and the dependent controls would then keep their old enabled state.
    encryption_toggled(s.encryption);
}

WlanSettings CWlanDlg::from_controls() const
{
    WlanSettings s;
    s.adhoc = adhoc_->isChecked();
    s.ssid = ssid_->text();
    s.channel = channel_->currentIndex() + 1;
    s.tx_rate_index = tx_rate_->currentIndex();
    s.preamble_index = preamble_->currentIndex();
    s.encryption = encryption_->isChecked();
    s.auth_mode_index = auth_mode_->currentIndex();
    s.key_length_index = key_length_->currentIndex();
    // Taken from the flag, not from the radio button, since the flag changes only when a handler
    // or load() has set the format.
    s.hex_format = hex_format_;
    for (std::size_t i = 0; i < 4; ++i) {
        if (key_in_use_[i]->isChecked())
            s.key_in_use = static_cast<int>(i) + 1;
        s.keys[i] = keys_[i]->text();
    }
    return s;
}

void CWlanDlg::set_key_limits()
{
    key_limit_ = key_length_chars(key_length_->currentIndex(), hex_format_);
}

// Only enables or disables. The controls keep their values, so from_controls() still reads the
// keys while encryption is off.
void CWlanDlg::encryption_toggled(bool on)
{
    for (QWidget *control : std::initializer_list<QWidget *>{auth_mode_, key_length_, ascii_, hex_})
        control->setEnabled(on);
    for (std::size_t i = 0; i < 4; ++i) {
        key_in_use_[i]->setEnabled(on);
        keys_[i]->setEnabled(on);
    }
}

// The keys are emptied because they were entered for another length. activated is also emitted
// when the same entry is picked again, so that empties them too.
void CWlanDlg::key_length_chosen(int)
{
    set_key_limits();
    for (InputFilter *key : key_filters_)
        key->show_text({});
}

void CWlanDlg::hex_chosen()
{
    // A click on a button that is already checked still emits clicked. Without this return, text
    // that is hex already would be converted a second time.
    if (hex_format_)
        return;
    hex_format_ = true;
    // The limit is renewed for hex before the converted texts go into the fields.
    set_key_limits();
    for (std::size_t i = 0; i < 4; ++i)
        key_filters_[i]->show_text(ascii_key_to_hex(keys_[i]->text()));
}

void CWlanDlg::ascii_chosen()
{
    if (!hex_format_)
        return;
    for (std::size_t i = 0; i < 4; ++i) {
        const KeyConversion converted = hex_key_to_ascii(keys_[i]->text());
        if (!converted.error.isEmpty()) {
            // The click has already moved the mark to ASCII. Setting it back emits no clicked, so
            // hex_chosen does not run.
            hex_->setChecked(true);
            prompts().inform(this, QStringLiteral("Error"), converted.error);
            return;
        }
        key_filters_[i]->show_text(converted.key);
    }
    // Reached only when all four keys have converted, so a refused key leaves the flag and the
    // limit at hex.
    hex_format_ = false;
    set_key_limits();
}

void CWlanDlg::save()
{
    // Stored before the check, so the entries are shown again at the next run even if this one
    // ends with Skip. A caller should take settings() only after an accepted exec().
    settings_ = from_controls();
    const QString problem = validate_wlan_settings(settings_);
    if (!problem.isEmpty()) {
        prompts().inform(this, QStringLiteral("Error"), problem);
        return;
    }
    // Answering no leaves the dialog open with the entries in place for further changes.
    if (prompts().ask_yes_no(
            this, QStringLiteral("Warning"),
            QStringLiteral(
                "Any incorrect setting may cause system failure.\nConfirm all settings.")))
        accept();
}

void CWlanDlg::skip()
{
    reject();
}

} // namespace vestra
