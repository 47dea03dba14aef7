/*
 * Exceptions that escape user-interface handlers become a message dialog showing what(), or a
 * fixed text for other types, and the same report is installed for work handed to the interface
 * thread.
 */
#include "ErrorReport.h"

#include "Dialogs.h"
#include "platform/tasks/Tasks.h"

#include <QString>

QString ExceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void ReportException(std::exception_ptr error) {
    // A null exception_ptr shows nothing, since it carries no exception to rethrow.
    if (error)
        ShowMessage(ExceptionText(error));
}

void RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void InstallErrorReport() {
    SetUiErrorHandler(ReportException);
}
