/*
 * Builds the about box in code: a column of labels for the application's name, version and
 * description, above a row with an OK and a system information button. Name and version come from
 * QCoreApplication, so they must be set before the box is built. OK accepts the dialog; the other
 * button answers with a message through prompts().
 */
#include "station/frm_about.h"

#include "common/ui/user_prompts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vestra {
namespace {

const QString kProduct = QStringLiteral("Vestra");
const QString kDescription = QStringLiteral("Vestra網路即時影音門禁管理系統");

// The name becomes the label's object name, by which findChild can reach it; the parent owns the
// label.
QLabel *add_line(QVBoxLayout *layout, const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    layout->addWidget(label);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The box deletes itself when closed, so it must be created with new and its pointer not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QCoreApplication::applicationName();
    setWindowTitle(QStringLiteral("關於 ") + title);

    auto *layout = new QVBoxLayout(this);
    add_line(layout, title, "lblTitle", this);
    add_line(layout, QStringLiteral("版本 ") + QCoreApplication::applicationVersion(), "lblVersion",
             this);
    add_line(layout, kDescription, "lblDescription", this);
    add_line(layout, kProduct, "lblProduct", this);

    auto *ok = new QPushButton(QStringLiteral("確定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *system_info = new QPushButton(QStringLiteral("系統資訊(&S)..."), this);
    system_info->setObjectName(QStringLiteral("cmdSysInfo"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(system_info);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(system_info, &QPushButton::clicked, this, &frmAbout::show_system_info);
}

void frmAbout::show_system_info()
{
    // The system information program is found through the Windows registry;
    // where there is none, the user is told so.
    prompts().inform(this, windowTitle(), QStringLiteral("目前無法提供系統資訊"));
}

} // namespace vestra
