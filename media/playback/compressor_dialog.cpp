/*
 * Shows a modal list and turns the user's pick into a row number. The list's current row is the
 * only state: the constructor sets it, the OK button follows it and chosen() reads it. ask() wraps
 * building, running and reading the dialog.
 */
#include "media/playback/compressor_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vestra {

CompressorDialog::CompressorDialog(const QString &title, const QStringList &choices, int current,
                                   QWidget *parent)
    : QDialog(parent)
    , list_(new QListWidget(this))
    , buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(u"CompressorDialog"_s);
    setWindowTitle(title);
    list_->setObjectName(u"listCompressors"_s);
    list_->addItems(choices);
    // A position outside the choices, such as 5 among three, selects no row, so OK starts
    // disabled.
    list_->setCurrentRow(current >= 0 && current < choices.size() ? current : -1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons_);
    resize(460, 320);

    const auto enable_ok = [this] {
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(chosen() >= 0);
    };
    // Called once by hand because the signal is connected only below, after setCurrentRow() has
    // run.
    enable_ok();
    connect(list_, &QListWidget::currentRowChanged, this, enable_ok);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CompressorDialog::chosen() const
{
    return list_->currentRow();
}

std::optional<int> CompressorDialog::ask(QWidget *parent, const QString &title,
                                         const QStringList &choices, int current)
{
    CompressorDialog dialog(title, choices, current, parent);
    // A double click accepts without going through the OK button, so the row is checked here too.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace vestra
