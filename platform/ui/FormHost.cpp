/*
 * The host keeps each form as a page of a stacked widget, page 0 being an empty placeholder, plus
 * a list of shown forms whose last entry is on top. Showing moves a form to the end and raises it;
 * closing removes it and, when it was on top, raises the one beneath or falls back to the empty
 * page.
 */
#include "FormHost.h"

#include "ErrorReport.h"
#include "Form.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
FormHost* current = nullptr;
constexpr QSize DesktopSize(1024, 768);
} // namespace

FormHost::FormHost(QWidget* parent) : QWidget(parent), pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("FormHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // An empty page, so that no form shows while none is on the stack.
    pages_->addWidget(new QWidget(pages_));
    resize(DesktopSize);
    // The most recently built host becomes Current; the destructor clears it only when no later
    // host replaced it.
    current = this;
    InstallErrorReport();
}

FormHost::~FormHost() {
    if (current == this)
        current = nullptr;
}

FormHost* FormHost::Current() {
    return current;
}

void FormHost::AddForm(Form* form) {
    pages_->addWidget(form);
    RunHandler([form] { form->FormCreate(); });
}

void FormHost::ShowForm(Form* form) {
    if (pages_->indexOf(form) < 0)
        pages_->addWidget(form);
    // Removing first makes showing an already shown form move it to the top rather than list it
    // twice.
    shown_.removeOne(form);
    shown_.append(form);
    Raise(form);
}

void FormHost::CloseForm(Form* form) {
    // This has to be read before the removal, which changes TopForm.
    const bool wasOnTop = TopForm() == form;
    if (!shown_.removeOne(form))
        return;
    RunHandler([form] { form->FormClose(); });
    emit form->Closed();
    if (!wasOnTop)
        return;
    if (Form* beneath = TopForm())
        Raise(beneath);
    else
        pages_->setCurrentIndex(0);
}

void FormHost::Raise(Form* form) {
    pages_->setCurrentWidget(form);
    if (!isVisible()) {
#if defined(Q_OS_IOS) || defined(Q_OS_ANDROID)
        showFullScreen();
#else
        show();
#endif
    }
    RunHandler([form] { form->FormShow(); });
    emit form->Shown();
}
