/*
 * Builds the main window and ties the list of found devices to the controls that act on the chosen
 * row. A clicked row is turned into a SelectionView, and show_selection copies such a view into
 * the controls and keeps it in selection_. Setting an address packs that view and the control
 * values into a SetupRequest for a new SetupThread. The set-up then comes back through the
 * SetupHost methods to ask questions, show progress, hold the wait cursor and mark the row as
 * assigned.
 */
#include "ipsetter/ui/main_dlg.h"

#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"
#include "ipsetter/engine/setup_thread.h"
#include "ipsetter/ui/about_dlg.h"
#include "ipsetter/ui/server_settings_dlg.h"
#include "ipsetter/ui/status_dlg.h"
#include "ipsetter/ui/wlan_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace vestra {

namespace {

// The serial number is the MAC the operator reads off the device: its column
// takes any MAC whole, with the margins an item view draws text inside.
int mac_column_width(const QWidget &view)
{
    // Digits may differ in width in a proportional font, so the widest of the sixteen stands for
    // all twelve in a MAC.
    const QFontMetrics metrics = view.fontMetrics();
    int digit = 0;
    for (const QChar c : QStringView(u"0123456789ABCDEF"))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    // Twelve hex digits and five dashes: with digits of 8 px, a dash of 4 px and a margin of 3 px
    // this is 96 + 20 + 6 = 122 px.
    return 12 * digit + 5 * metrics.horizontalAdvance(u'-') + 2 * margin;
}

} // namespace

CMainDlg::CMainDlg(Discovery &discovery, QWidget *parent)
    : QDialog(parent)
    , discovery_(discovery)
{
    setObjectName(QStringLiteral("CMainDlg"));
    setWindowTitle(QStringLiteral("Netfinch"));
    setFixedSize(470, 490);

    // Qt reaches no system menu on every platform: the About item sits in the
    // window's context menu.
    auto *about = new QAction(QStringLiteral("&About ipsetter..."), this);
    about->setObjectName(QStringLiteral("about_action"));
    connect(about, &QAction::triggered, this, &CMainDlg::show_about);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    make_label(this,
               QStringLiteral("Please restart your device and select one by clicking the serial "
                              "number"),
               "restart_hint", QRect(12, 8, 450, 20));
    list_ = place(new QTreeView(this), "server_list", QRect(12, 30, 446, 200));
    // The view does not own the model: the table belongs to discovery_, which must therefore
    // outlive this window.
    list_->setModel(&discovery_.table());
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy the list leaves a right click to its parent, so the window's About menu
    // opens over the list too.
    list_->setContextMenuPolicy(Qt::NoContextMenu);
    for (int column = 0; column < kServerColumnCount; ++column) {
        list_->setColumnWidth(column, server_column_width(column));
        // A width of 0 marks a column as hidden. Its cells stay in the model, so code that reads
        // the table by column is not affected.
        list_->setColumnHidden(column, server_column_width(column) == 0);
    }
    // Runs after the loop, which would otherwise set the narrower table width again.
    list_->setColumnWidth(kColSeriesNumber, std::max(server_column_width(kColSeriesNumber),
                                                     mac_column_width(*list_)));

    search_ = make_button(this, QStringLiteral("Search"), "search", QRect(12, 238, 100, 28));
    link_ = make_button(this, QStringLiteral("Link to selected device"), "link",
                        QRect(122, 238, 180, 28));
    make_label(this, QStringLiteral("Selected device :"), "selected_label",
               QRect(12, 282, 110, 20));
    selected_ = make_label(this, QStringLiteral("None"), "selected", QRect(122, 282, 336, 20));
    auto *address_hint = make_label(this,
                                    QStringLiteral("Enter the IP address you want to assign and "
                                                   "click the Set IP Address button"),
                                    "address_hint", QRect(12, 304, 446, 36));
    address_hint->setWordWrap(true);
    address_ = place(new QLineEdit(QStringLiteral("0.0.0.0"), this), "ip_address",
                     QRect(12, 342, 160, 26));
    address_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,15}")), address_));
    set_ip_ =
        make_button(this, QStringLiteral("Set IP Address"), "set_ip", QRect(184, 341, 130, 28));
    boot_ = place(new QCheckBox(QStringLiteral("Use this IP whenever system boots"), this), "boot",
                  QRect(12, 380, 440, 22));
    auto *boot_note = make_label(this,
                                 QStringLiteral("Check this option will skip installation "
                                                "procedure whenever the device starts up"),
                                 "boot_note", QRect(32, 402, 420, 36));
    boot_note->setWordWrap(true);
    make_label(this, QStringLiteral("Netfinch"), "netfinch", QRect(12, 452, 80, 22));
    make_label(this, QStringLiteral("Version") + QLatin1Char(' ') + QStringLiteral("3.2"),
               "version", QRect(92, 452, 120, 22));
    auto *exit = make_button(this, QStringLiteral("E&xit"), "exit", QRect(358, 448, 100, 28));

    connect(search_, &QPushButton::clicked, this, &CMainDlg::search);
    connect(link_, &QPushButton::clicked, this, &CMainDlg::link_to_selected);
    connect(set_ip_, &QPushButton::clicked, this, &CMainDlg::set_ip_address);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeView::clicked, this, &CMainDlg::row_clicked);
    // Passing this window as context ends the connection with the window, so the lambda cannot run
    // on a destroyed one.
    connect(&discovery_, &Discovery::error, this,
            [this](const QString &text, const QString &caption) {
                prompts().inform(this, caption, text);
            });
    // Puts the controls in the state of an empty view, the same one used when no row is selected.
    show_selection({});
}

// The set-ups use this window as their host, so they must end in the destructor's body, before the
// other members and the child widgets go.
CMainDlg::~CMainDlg()
{
    setups_.clear(); // each set-up gives up and is waited for
}

// The view is kept because set_ip_address later reads the MAC and the wireless flag from it, and
// mark_row builds its new view on it.
void CMainDlg::show_selection(const SelectionView &view)
{
    selection_ = view;
    address_->setText(view.ip_text);
    address_->setEnabled(view.set_enabled);
    set_ip_->setEnabled(view.set_enabled);
    boot_->setEnabled(view.set_enabled);
    link_->setEnabled(view.link_enabled);
    selected_->setText(view.selected_text);
}

void CMainDlg::search()
{
    // The search clears the list, so the view of a row that is about to vanish is dropped first.
    show_selection({});
    discovery_.search();
    CStatusDlg status(this);
    status.start_timed(QStringLiteral("Searching devices, please wait"));
    emit search_status_shown(&status);
    // A receiver of the signal may already have stepped the window to 100. The timer is then
    // stopped, and exec() would wait with nothing left to close it.
    if (status.progress() < 100)
        status.exec();
}

void CMainDlg::row_clicked()
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // The rows stay; only the controls are reset.
        show_selection({});
        return;
    }
    show_selection(selection_view(&discovery_.table().row(rows.first().row())));
}

void CMainDlg::link_to_selected()
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // Read from the table at the time of the click, so an address that mark_row has just written
    // is the one opened.
    const QString address = discovery_.table().row(rows.first().row())[kColCurrentIp];
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://%1").arg(address)));
}

void CMainDlg::set_ip_address()
{
    // Finished threads are dropped when the next one is made, which keeps the vector from growing
    // with each use. Those still running stay.
    std::erase_if(setups_, [](const auto &setup) { return setup->isFinished(); });
    SetupRequest request;
    // The MAC is that of the view last shown, not of the list's present selection. Text that does
    // not parse gives a value-initialised MacAddress.
    request.mac = parse_mac_text(selection_.selected_mac).value_or(MacAddress{});
    request.address_text = address_->text();
    request.wireless = selection_.selected_wireless;
    request.keep_address_at_boot = boot_->isChecked();
    setups_.push_back(std::make_unique<SetupThread>(request, this, *this));
    setups_.back()->start();
}

void CMainDlg::show_about()
{
    CAboutDlg(this).exec();
}

// An empty result means the user skipped or closed the window. The dialog is made at first need
// and, as a child of this window, is deleted with it.
std::optional<WlanSettings> CMainDlg::ask_wireless()
{
    if (!wlan_)
        wlan_ = new CWlanDlg(this);
    if (wlan_->exec() != QDialog::Accepted)
        return std::nullopt;
    return wlan_->settings();
}

// Each call makes a new dialog that starts from the login just tried, so the user corrects that
// one instead of typing both values again.
std::optional<FtpLogin> CMainDlg::ask_server_settings(const FtpLogin &tried)
{
    CServerSettingsDlg dialog(tried, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.login();
}

void CMainDlg::show_status(const QString &text)
{
    // A second call replaces the window of the first, so at most one status window is held in
    // status_.
    delete status_;
    status_ = new CStatusDlg(this);
    status_->set_text(text);
    // Modal but shown with show(), not exec(): input to the main window is blocked, yet the call
    // returns at once and the set-up can go on.
    status_->setModal(true);
    status_->show();
    // Qt stacks override cursors. The flag lets repeated show_status calls push just one, which
    // the single restore in end_wait_cursor takes off again.
    if (!wait_cursor_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    wait_cursor_ = true;
}

void CMainDlg::set_status_text(const QString &text)
{
    // Without an open status window the text is ignored; set_progress does the same.
    if (status_)
        status_->set_text(text);
}

void CMainDlg::set_progress(int percent)
{
    if (status_)
        status_->set_progress(percent);
}

// Takes away the window alone. The wait cursor stays until end_wait_cursor is called.
void CMainDlg::close_status()
{
    delete status_;
    status_ = nullptr;
}

void CMainDlg::end_wait_cursor()
{
    if (wait_cursor_)
        QApplication::restoreOverrideCursor();
    wait_cursor_ = false;
}

void CMainDlg::message(const QString &text, const QString &caption)
{
    prompts().inform(this, caption, text);
}

void CMainDlg::mark_row(const QString &mac_text, const QString &address)
{
    // The row may be gone, for example after a new search. The table is then left alone and just
    // the controls change.
    if (const auto row = discovery_.table().find(mac_text)) {
        discovery_.table().set_cell(*row, kColCurrentIp, address);
        discovery_.table().set_cell(*row, kColAssigned, QLatin1StringView(kYes));
    }
    // Starting from the present view keeps its MAC and wireless flag. Setting is then disabled and
    // linking enabled, as the device now has its address.
    SelectionView view = selection_;
    view.ip_text = address;
    view.set_enabled = false;
    view.link_enabled = true;
    view.selected_text = QLatin1StringView(kAlreadyAssigned);
    show_selection(view);
}

} // namespace vestra
