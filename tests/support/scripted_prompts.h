#pragma once

#include "common/ui/user_prompts.h"

#include <QStringList>

#include <deque>

namespace vestra::testing {

// Answers a form's questions from a script and records everything it was
// told. Installed for the lifetime of the object.
class ScriptedPrompts : public UserPrompts
{
public:
    ScriptedPrompts() { install_prompts(this); }
    ~ScriptedPrompts() override { install_prompts(nullptr); }

    void inform(QWidget *, const QString &, const QString &text) override { shown.append(text); }
    bool ask_yes_no(QWidget *, const QString &, const QString &text) override
    {
        asked.append(text);
        const bool answer = yes_no_answers.empty() ? false : yes_no_answers.front();
        if (!yes_no_answers.empty())
            yes_no_answers.pop_front();
        return answer;
    }
    std::optional<QString> ask_text(QWidget *, const QString &title, const QString &) override
    {
        asked.append(title);
        return next_answer(text_answers);
    }
    std::optional<QString> ask_open_file(QWidget *, const QString &title, const QString &) override
    {
        asked.append(title);
        return next_answer(file_answers);
    }
    std::optional<QString> ask_save_file(QWidget *, const QString &title, const QString &) override
    {
        asked.append(title);
        return next_answer(file_answers);
    }

    QStringList shown;
    QStringList asked;
    std::deque<bool> yes_no_answers;
    std::deque<std::optional<QString>> text_answers;
    // Answers to open and save dialogs, in order; an empty script cancels.
    std::deque<std::optional<QString>> file_answers;

private:
    // An empty script answers as a cancel.
    static std::optional<QString> next_answer(std::deque<std::optional<QString>> &script)
    {
        std::optional<QString> answer;
        if (!script.empty()) {
            answer.swap(script.front());
            script.pop_front();
        }
        return answer;
    }
};

} // namespace vestra::testing
