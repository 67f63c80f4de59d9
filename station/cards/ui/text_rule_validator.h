#pragma once

#include <QValidator>

namespace vestra {

// Lets a line edit hold only texts the rule allows; every edit that would
// break the rule is refused as it is typed or pasted.
class TextRuleValidator : public QValidator
{
public:
    using Rule = bool (*)(QStringView);

    TextRuleValidator(Rule rule, QObject *parent)
        : QValidator(parent)
        , rule_(rule)
    {}

    State validate(QString &input, int &) const override
    {
        return rule_(input) ? Acceptable : Invalid;
    }

private:
    Rule rule_;
};

} // namespace vestra
