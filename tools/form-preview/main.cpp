// Shows one of the suite's forms on its own, for looking at it (see
// tools/screenshot.sh): form-preview FORM [ARG]
#include "doorparams/file_select.h"

#include <QApplication>
#include <QTextStream>

#include <functional>
#include <map>

namespace {

using Factory = std::function<QWidget *(const QString &arg)>;

vestra::ChooserRequest chooser_request;

const std::map<QString, Factory> &forms()
{
    static const std::map<QString, Factory> table = {
        {QStringLiteral("file_select"),
         [](const QString &mode) {
             chooser_request.mode = mode.isEmpty() ? QStringLiteral("2") : mode;
             chooser_request.title = QStringLiteral("使用者參數檔載入");
             return new vestra::file_select(chooser_request);
         }},
    };
    return table;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto form = args.size() > 1 ? forms().find(args[1]) : forms().end();
    if (form == forms().end()) {
        QTextStream err(stderr);
        err << "usage: form-preview FORM [ARG]; forms:";
        for (const auto &[name, factory] : forms())
            err << ' ' << name;
        err << Qt::endl;
        return 2;
    }
    QWidget *widget = form->second(args.value(2));
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->show();
    return app.exec();
}
