#pragma once

#include "ipsetter/engine/discovery.h"
#include "ipsetter/engine/selection.h"
#include "ipsetter/engine/setup_worker.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace vestra {

class CStatusDlg;
class CWlanDlg;
class SetupThread;

// "Netfinch": the list of found servers and the set-up of the selected one.
// It is the set-up's host: the worker reaches it only through queued calls.
class CMainDlg : public QDialog, public SetupHost
{
    Q_OBJECT
public:
    explicit CMainDlg(Discovery &discovery, QWidget *parent = nullptr);
    ~CMainDlg() override;

    // "Search": clears the list, searches and shows the timed status window.
    void search();
    void row_clicked();
    void link_to_selected();
    void set_ip_address();
    void show_about();

    const SelectionView &selection() const { return selection_; }

    // SetupHost, on this window's thread.
    std::optional<WlanSettings> ask_wireless() override;
    std::optional<FtpLogin> ask_server_settings(const FtpLogin &tried) override;
    void show_status(const QString &text) override;
    void set_status_text(const QString &text) override;
    void set_progress(int percent) override;
    void close_status() override;
    void end_wait_cursor() override;
    void message(const QString &text, const QString &caption) override;
    void mark_row(const QString &mac_text, const QString &address) override;

signals:
    // The timed status window of a search is up (tests step it).
    void search_status_shown(vestra::CStatusDlg *status);

private:
    void show_selection(const SelectionView &view);

    Discovery &discovery_;
    SelectionView selection_;
    QTreeView *list_;
    QPushButton *search_;
    QPushButton *link_;
    QLabel *selected_;
    QLineEdit *address_;
    QPushButton *set_ip_;
    QCheckBox *boot_;
    CStatusDlg *status_ = nullptr;
    CWlanDlg *wlan_ = nullptr;
    bool wait_cursor_ = false;
    std::vector<std::unique_ptr<SetupThread>> setups_;
};

} // namespace vestra
