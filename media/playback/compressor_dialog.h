#pragma once

#include <QDialog>

#include <optional>

class QListWidget;
class QDialogButtonBox;

namespace vestra {

// The playback control's compressor chooser: the choices in a list, the
// current one selected; OK (or a double click) hands back the position.
class CompressorDialog : public QDialog
{
    Q_OBJECT

public:
    CompressorDialog(const QString &title, const QStringList &choices, int current,
                     QWidget *parent = nullptr);
    // The position selected; -1 when none is.
    int chosen() const;
    QListWidget *list() const { return list_; }

    // Shows the dialog modal; nothing when it is cancelled.
    static std::optional<int> ask(QWidget *parent, const QString &title, const QStringList &choices,
                                  int current);

private:
    QListWidget *list_;
    QDialogButtonBox *buttons_;
};

} // namespace vestra
