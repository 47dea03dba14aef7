/*
 * Show, close and the shown query go through the current FormHost and do nothing, or answer false,
 * without one. Resizes call FormResize through RunHandler, so its exceptions are reported.
 */
#include "Form.h"

#include "ErrorReport.h"
#include "FormHost.h"

Form::Form(QWidget* parent) : QWidget(parent) {}

void Form::Show() {
    if (FormHost* host = FormHost::Current())
        host->ShowForm(this);
}

void Form::Close() {
    if (FormHost* host = FormHost::Current())
        host->CloseForm(this);
}

bool Form::IsShown() const {
    const FormHost* host = FormHost::Current();
    return host && host->ShownForms().contains(this);
}

void Form::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RunHandler([this] { FormResize(); });
}
