/*
 * Shows the program's notices and questions as Qt dialogs and keeps the pointer through which
 * callers reach them. prompts() returns what install_prompts() last set, or the static dialog
 * object if nothing was installed. The pointer is a plain global without a lock, and a replacement
 * is only borrowed, so it must outlive its use here.
 */
#include "common/ui/user_prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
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
    // Closing the box without choosing Yes counts as no.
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
    // ok tells a cancel from an accepted empty line: the first gives nothing, the second an empty
    // string.
    if (!ok)
        return std::nullopt;
    return answer;
}

std::optional<QString> DialogPrompts::ask_open_file(QWidget *parent, const QString &title,
                                                    const QString &filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    // Qt returns paths with forward slashes; callers get the platform's own separators.
    return QDir::toNativeSeparators(path);
}

std::optional<QString> DialogPrompts::ask_save_file(QWidget *parent, const QString &title,
                                                    const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, title, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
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
