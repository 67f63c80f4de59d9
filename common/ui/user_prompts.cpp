#include "common/ui/user_prompts.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace vestra {
namespace {

QString caption_or_program(const QString &title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

DialogPrompts dialog_prompts;
UserPrompts *installed = &dialog_prompts;

} // namespace

void DialogPrompts::inform(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, caption_or_program(title), text);
}

bool DialogPrompts::ask_yes_no(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, caption_or_program(title), text,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

std::optional<QString> DialogPrompts::ask_text(QWidget *parent, const QString &title,
                                               const QString &prompt)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

UserPrompts &prompts()
{
    return *installed;
}

void install_prompts(UserPrompts *replacement)
{
    installed = replacement ? replacement : &dialog_prompts;
}

} // namespace vestra
