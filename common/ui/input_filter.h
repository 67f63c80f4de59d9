#pragma once

#include <QString>
#include <QValidator>

#include <functional>

class QLineEdit;

namespace vestra {

// Judges every edit the user makes in a line edit, typed, pasted (Ctrl+V or
// the context menu), dropped or from an input method, by the text before and
// after it; a refused edit leaves the box as it was. Texts the program puts
// in through show_text() are shown whole, unjudged.
class InputFilter : public QValidator
{
public:
    using Accepts = std::function<bool(const QString &before, const QString &after)>;

    // Installs itself as the box's validator.
    InputFilter(QLineEdit *box, Accepts accepts);

    void show_text(const QString &text);
    State validate(QString &input, int &pos) const override;

private:
    QLineEdit *box_;
    Accepts accepts_;
    QString before_;
    bool showing_ = false;
};

} // namespace vestra
