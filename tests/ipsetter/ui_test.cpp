/*
 * Drives the main window and its dialogs without a person: tests find controls by object name,
 * fill them in, call the slots and read back text, enabled state and messages. The main window
 * tests start from one discovery table with three rows in different states, which the window both
 * shows and changes. The dialog tests cover the login offered again after a failed try and the
 * wireless keys, whose length limit, format and final check depend on one another. The scripted
 * prompts record the messages and supply the yes or no answers, so they are created before the
 * steps that need them.
 */
#include "ipsetter/ui/main_dlg.h"
#include "ipsetter/ui/server_settings_dlg.h"
#include "ipsetter/ui/status_dlg.h"
#include "ipsetter/ui/wlan_dlg.h"
#include "tests/ipsetter/dhcp_bytes.h"
#include "tests/support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace vestra {
namespace {

using testing::dhcp_bytes;
using testing::host_name_option;

// The object names are part of what these tests rely on: findChild searches the whole tree below
// parent for a match on both type and name, so a renamed control or another widget class fails
// here.
template <typename Control> Control *child(QWidget &parent, const char *name)
{
    auto *control = parent.findChild<Control *>(QLatin1StringView(name));
    EXPECT_TRUE(control) << name;
    return control;
}

// Receives the pages the window opens instead of the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by slot name, so open must stay a slot of a Q_OBJECT class, which is
    // why the moc output is included at the end. The registration holds for the whole process, and
    // the destructor takes it back before opened is gone.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class MainDlgTest : public ::testing::Test
{
protected:
    // The order of these three calls fixes the row numbers the tests use: 0 can be set up, 1 is
    // waiting, 2 has an address.
    void SetUp() override
    {
        // A wired device without search support, one that is waiting for
        // its search answer, and one that answered.
        discovery.handle_dhcp_request(dhcp_bytes(1, "0002d1000001", "00000000", "00000000",
                                                 host_name_option("IP3133-ACME-0101")));
        discovery.handle_dhcp_request(dhcp_bytes(1, "0002d1000002", "00000000", "00000000",
                                                 host_name_option("IP7134-ACME-0400")));
        SearchReply reply;
        reply.mac = {0x00, 0x02, 0xd1, 0, 0, 3};
        reply.address = {192, 168, 50, 30};
        reply.server_name = QStringLiteral("IP7134-hall");
        discovery.handle_search_result(reply);
    }

    void click_row(int row)
    {
        auto *list = child<QTreeView>(window, "server_list");
        list->selectionModel()->select(discovery.table().index(row, 0),
                                       QItemSelectionModel::ClearAndSelect
                                           | QItemSelectionModel::Rows);
        // Selecting through the model sends no mouse click, so the click handler is called by
        // hand, after the selection is in place.
        window.row_clicked();
    }

    // Members are built in this order and destroyed in reverse, so discovery exists before the
    // window that takes it and outlives it.
    Discovery discovery{{{{192, 168, 50, 1}, {255, 255, 255, 0}}}};
    CMainDlg window{discovery};
};

TEST_F(MainDlgTest, StartsWithTheListAndTheSetUpControlsDisabled)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Netfinch"));
    auto *list = child<QTreeView>(window, "server_list");
    for (int column = 0; column < kServerColumnCount; ++column)
        EXPECT_EQ(list->isColumnHidden(column), column >= 3) << column;
    EXPECT_EQ(list->columnWidth(1), 115);
    EXPECT_EQ(list->columnWidth(2), 60);
    EXPECT_EQ(discovery.table().headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("DRM support"));
    EXPECT_FALSE(child<QPushButton>(window, "set_ip")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "link")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(window, "ip_address")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(window, "boot")->isEnabled());
    EXPECT_EQ(child<QLabel>(window, "selected")->text(), QStringLiteral("None"));
    EXPECT_EQ(child<QLabel>(window, "version")->text(), QStringLiteral("Version 3.2"));
    EXPECT_EQ(child<QPushButton>(window, "exit")->text(), QStringLiteral("E&xit"));
}

TEST_F(MainDlgTest, SeriesNumberColumnShowsTheWholeMac)
{
    // visualRect reports the laid-out cell, so the window must be on screen before the widths are
    // measured.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *list = child<QTreeView>(window, "server_list");
    // An item view draws its text inside a margin on either side.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    ASSERT_EQ(discovery.table().rowCount(), 3);
    for (int row = 0; row < discovery.table().rowCount(); ++row) {
        const QModelIndex index = discovery.table().index(row, kColSeriesNumber);
        const QString mac = index.data().toString();
        // The cell must hold the text and a margin on both sides, or the view would cut the MAC
        // short with an ellipsis.
        EXPECT_GE(list->visualRect(index).width(),
                  list->fontMetrics().horizontalAdvance(mac) + 2 * margin)
            << mac.toStdString();
    }
}

TEST_F(MainDlgTest, ClickingARowEnablesWhatItsStateAllows)
{
    click_row(0);
    EXPECT_TRUE(child<QPushButton>(window, "set_ip")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(window, "ip_address")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(window, "boot")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "link")->isEnabled());
    EXPECT_EQ(child<QLabel>(window, "selected")->text(), QStringLiteral("00-02-D1-00-00-01"));
    EXPECT_TRUE(window.selection().selected_wireless);

    click_row(1); // waiting for its search answer
    EXPECT_FALSE(child<QPushButton>(window, "set_ip")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "link")->isEnabled());
    EXPECT_EQ(child<QLabel>(window, "selected")->text(),
              QStringLiteral("This server has already been assigned IP"));

    // Installed before the link is pressed, or the click would go to the system browser.
    UrlCatcher browser;
    click_row(2);
    EXPECT_TRUE(child<QPushButton>(window, "link")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(window, "ip_address")->text(), QStringLiteral("192.168.50.30"));
    child<QPushButton>(window, "link")->click();
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(QStringLiteral("http://192.168.50.30"))}));

    child<QTreeView>(window, "server_list")->selectionModel()->clearSelection();
    window.row_clicked();
    EXPECT_EQ(child<QLabel>(window, "selected")->text(), QStringLiteral("None"));
    EXPECT_EQ(discovery.table().rowCount(), 3);
}

TEST_F(MainDlgTest, SearchClearsTheListBehindATimedStatusWindow)
{
    int steps_to_close = 0;
    // The lambda runs inside search() and steps the status window by hand to 100, so the test
    // needs no real waiting. Counting the steps ties the bar to kTimedSteps.
    QObject::connect(&window, &CMainDlg::search_status_shown, [&](CStatusDlg *status) {
        EXPECT_EQ(status->windowTitle(), QStringLiteral("status"));
        EXPECT_EQ(status->text(), QStringLiteral("Searching devices, please wait"));
        while (status->progress() < 100) {
            status->timed_step();
            ++steps_to_close;
        }
    });
    window.search();
    EXPECT_EQ(steps_to_close, CStatusDlg::kTimedSteps);
    EXPECT_EQ(discovery.table().rowCount(), 0);
}

TEST_F(MainDlgTest, SetUpMessagesReachTheStatusWindowAndTheRow)
{
    testing::ScriptedPrompts prompts;
    click_row(0);
    window.show_status(QStringLiteral("Checking the IP address if it is valid..."));
    auto *status = window.findChild<CStatusDlg *>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    // A value past the range is held at 100 and not refused.
    window.set_progress(220); // the restart watch counts past the end
    EXPECT_EQ(status->progress(), 100);
    window.mark_row(QStringLiteral("00-02-D1-00-00-01"), QStringLiteral("192.168.50.21"));
    window.close_status();
    window.end_wait_cursor();
    window.message(QStringLiteral("Install OK"), QStringLiteral("Message"));
    EXPECT_FALSE(window.findChild<CStatusDlg *>());
    EXPECT_EQ(prompts.shown, QStringList({QStringLiteral("Install OK")}));
    EXPECT_EQ(discovery.table().row(0)[kColAssigned], QStringLiteral("Yes"));
    EXPECT_EQ(discovery.table().row(0)[kColCurrentIp], QStringLiteral("192.168.50.21"));
    // No second click is made: marking the row is enough to switch the selected device from
    // something to set up to something to open.
    EXPECT_FALSE(child<QPushButton>(window, "set_ip")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(window, "link")->isEnabled());
    EXPECT_EQ(child<QLabel>(window, "selected")->text(),
              QStringLiteral("This server has already been assigned IP"));
}

TEST(ServerSettingsDlg, OffersTheTriedLoginAndReturnsWhatWasTyped)
{
    CServerSettingsDlg dialog(FtpLogin{21, QStringLiteral("0002D1000001")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Server Settings"));
    auto *port = child<QLineEdit>(dialog, "port");
    auto *password = child<QLineEdit>(dialog, "password");
    EXPECT_EQ(port->text(), QStringLiteral("21"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    port->clear();
    QTest::keyClicks(port, QStringLiteral("2x1"));
    EXPECT_EQ(port->text(), QStringLiteral("21")); // digits only
    port->setText(QStringLiteral("2121"));
    password->setText(QStringLiteral("secret"));
    child<QPushButton>(dialog, "retry")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.login().port, 2121);
    EXPECT_EQ(dialog.login().password, QStringLiteral("secret"));
}

class WlanDlgTest : public ::testing::Test
{
protected:
    QLineEdit *key(int i)
    {
        // The temporary Latin-1 array lives to the end of the full expression, so its pointer is
        // valid for the whole call to child.
        return child<QLineEdit>(dialog, QStringLiteral("key_%1").arg(i).toLatin1().constData());
    }
    void set_keys(const QStringList &keys)
    {
        for (int i = 0; i < 4; ++i)
            key(i)->setText(keys[i]);
    }
    // How many characters typing leaves in the empty key field i.
    int typing_limit(int i)
    {
        // Seventy characters are more than the fields take, so the count left is the limit. The
        // letter c is both an ASCII character and a hex digit, so the helper works in either
        // format.
        QTest::keyClicks(key(i), QString(70, QLatin1Char('c')));
        const auto typed = static_cast<int>(key(i)->text().size());
        key(i)->clear();
        return typed;
    }

    testing::ScriptedPrompts prompts;
    CWlanDlg dialog;
};

TEST_F(WlanDlgTest, EncryptionControlsFollowTheCheckBoxAndKeyLength)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wireless Setting"));
    EXPECT_EQ(child<QLineEdit>(dialog, "ssid")->text(), QStringLiteral("default"));
    EXPECT_EQ(child<QComboBox>(dialog, "channel")->currentText(), QStringLiteral("6"));
    EXPECT_EQ(child<QComboBox>(dialog, "tx_rate")->currentText(), QStringLiteral("11 Mbps"));
    EXPECT_FALSE(key(0)->isEnabled());
    EXPECT_FALSE(child<QComboBox>(dialog, "auth_mode")->isEnabled());
    child<QCheckBox>(dialog, "encryption")->setChecked(true);
    EXPECT_TRUE(key(3)->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dialog, "hex")->isEnabled());
    EXPECT_EQ(typing_limit(0), 5);

    set_keys({QStringLiteral("abcde"), {}, {}, {}});
    child<QComboBox>(dialog, "key_length")->setCurrentIndex(2);
    // setCurrentIndex sends no activated signal, which QComboBox keeps for user choices, so the
    // test calls the slot itself. A new length empties the key, and the limit rises from 5 to 29
    // characters.
    dialog.key_length_chosen(2);
    EXPECT_TRUE(key(0)->text().isEmpty());
    EXPECT_EQ(typing_limit(0), 29);
}

TEST_F(WlanDlgTest, FormatChangesConvertKeysAndStopAtTheFirstBadOne)
{
    child<QCheckBox>(dialog, "encryption")->setChecked(true);
    set_keys({QStringLiteral("AB<de"), QStringLiteral("12345"), {}, {}});
    child<QRadioButton>(dialog, "hex")->click();
    // Each character becomes two lower-case digits: A is 41, B is 42, < is 3c, d is 64, e is 65.
    // The limit doubles with it, from 5 to 10.
    EXPECT_EQ(key(0)->text(), QStringLiteral("41423c6465"));
    EXPECT_EQ(typing_limit(2), 10);

    // Back to ASCII: key 0 holds "<", which ASCII keys may not; nothing converts.
    child<QRadioButton>(dialog, "ascii")->click();
    // The refused conversion puts the choice back on HEX, so the format shown matches the text
    // still in the fields.
    EXPECT_TRUE(child<QRadioButton>(dialog, "hex")->isChecked());
    EXPECT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown.last().startsWith(QStringLiteral("These value \\\"(22)")));

    // A bad second key: the first is converted and keeps its new text.
    set_keys({QStringLiteral("4142434445"), QStringLiteral("41zz"), {}, {}});
    child<QRadioButton>(dialog, "ascii")->click();
    EXPECT_EQ(prompts.shown.last(), QStringLiteral("Invalid Hex"));
    // Keys are converted in order and earlier results stay: key 0 already reads ABCDE when key 1
    // stops on its z, and the choice goes back to HEX.
    EXPECT_EQ(key(0)->text(), QStringLiteral("ABCDE"));
    EXPECT_TRUE(child<QRadioButton>(dialog, "hex")->isChecked());
}

TEST_F(WlanDlgTest, PaddingAfterAHighLastByteSurvivesTheKeyLimit)
{
    child<QCheckBox>(dialog, "encryption")->setChecked(true);
    child<QRadioButton>(dialog, "hex")->click();
    const QString hex = QStringLiteral("4142434445");
    set_keys({QStringLiteral("41424344FF"), hex, hex, hex});
    child<QRadioButton>(dialog, "ascii")->click();
    ASSERT_TRUE(child<QRadioButton>(dialog, "ascii")->isChecked());
    // Five bytes and the padding: one more than the 64-bit ASCII limit.
    const QString padded = QString::fromLatin1("ABCD\xff"
                                               "a");
    // FF becomes U+00FF and an a is added, six characters in all. The literal is split in two
    // because \xffa would be read as one escape.
    EXPECT_EQ(key(0)->text(), padded);
    key(0)->setFocus();
    // The field is already over its limit: one more key must be refused without cutting the
    // padding off.
    QTest::keyClicks(key(0), QStringLiteral("z"));
    EXPECT_EQ(key(0)->text(), padded);

    // Config.ini takes no such byte in an ASCII key; in HEX it is the same key again.
    dialog.save();
    EXPECT_EQ(prompts.shown.last(),
              QStringLiteral("Key 1 may hold printable ASCII characters only: no line break, "
                             "control character or letter outside ASCII."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    child<QRadioButton>(dialog, "hex")->click();
    // The way back drops the padding: ten digits again, with no 61 for the a.
    EXPECT_EQ(key(0)->text(), QStringLiteral("41424344ff"));
}

TEST_F(WlanDlgTest, SaveRefusesALineBreakInTheSsid)
{
    child<QLineEdit>(dialog, "ssid")->setText(QStringLiteral("lobby\n<SSID>"));
    dialog.save();
    EXPECT_EQ(prompts.shown.last(),
              QStringLiteral("The SSID may hold printable ASCII characters only: no line break, "
                             "control character or letter outside ASCII."));
    // No question was asked, so the text check comes before the confirmation. A break let through
    // here would put a second <SSID> line into config.ini.
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(WlanDlgTest, SaveChecksKeyLengthsAndAsksToConfirm)
{
    child<QCheckBox>(dialog, "encryption")->setChecked(true);
    child<QComboBox>(dialog, "key_length")->setCurrentIndex(2);
    dialog.key_length_chosen(2);
    const QString full(29, QLatin1Char('k'));
    // Three full keys and a last one of 28 characters prove that the check reaches the fourth
    // field.
    set_keys({full, full, full, QString(28, QLatin1Char('k'))});
    dialog.save();
    EXPECT_EQ(prompts.shown.last(),
              QStringLiteral("character length is insufficient, please enter exactly 29 "
                             "characters\n"));
    EXPECT_EQ(dialog.result(), 0);

    key(3)->setText(full);
    // The answers are used in order, no for the first save and yes for the second; the fields are
    // left alone in between.
    prompts.yes_no_answers = {false, true};
    dialog.save(); // "Cancel": the dialog stays
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.asked.last(),
              QStringLiteral("Any incorrect setting may cause system failure.\nConfirm all "
                             "settings."));
    EXPECT_EQ(dialog.settings().keys[3], full);
    EXPECT_EQ(dialog.settings().key_length_index, 2);
}

} // namespace
} // namespace vestra

#include "ui_test.moc"
