#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace vestra {

// The questions and notices a form puts to the user. Forms ask through this
// interface so that tests can answer in place of a person.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;
    virtual void inform(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual bool ask_yes_no(QWidget *parent, const QString &title, const QString &text) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> ask_text(QWidget *parent, const QString &title,
                                            const QString &prompt) = 0;
    // File dialogs; filter in Qt's form ("CSV Files (*.csv);;Text Files (*.txt)"),
    // the first filter chosen. Nothing when the user cancels.
    virtual std::optional<QString> ask_open_file(QWidget *parent, const QString &title,
                                                 const QString &filter) = 0;
    virtual std::optional<QString> ask_save_file(QWidget *parent, const QString &title,
                                                 const QString &filter) = 0;
};

// Message and input boxes on screen.
class DialogPrompts : public UserPrompts
{
public:
    void inform(QWidget *parent, const QString &title, const QString &text) override;
    bool ask_yes_no(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<QString> ask_text(QWidget *parent, const QString &title,
                                    const QString &prompt) override;
    std::optional<QString> ask_open_file(QWidget *parent, const QString &title,
                                         const QString &filter) override;
    std::optional<QString> ask_save_file(QWidget *parent, const QString &title,
                                         const QString &filter) override;
};

// The prompts in force for the whole program: message boxes unless a test
// installed another.
UserPrompts &prompts();
void install_prompts(UserPrompts *replacement); // nullptr restores the boxes

} // namespace vestra
