#include "tessaloom/gui/dialogs/validationreport.h"

#include "common/gui/simplemessagebox.h"

namespace ValidationReport {

bool show(QWidget* parent, const QString& title, const ErrorReport& report) {
    if (report.messages.isEmpty())
        return true;
    QString text;
    for (const QString& message : report.messages)
        text += message + QLatin1Char('\n');
    SimpleMessageBox::critical(parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

} // namespace ValidationReport
