#pragma once

#include <QList>
#include <QWidget>

class Form;
class QStackedWidget;

// The one window of the application. It hosts every form as a page and shows the top one of
// the stack of shown forms; closing the top form shows the one beneath. There is one host per
// run, reachable through Current().
class FormHost : public QWidget {
    Q_OBJECT
public:
    explicit FormHost(QWidget* parent = nullptr);
    ~FormHost() override;

    static FormHost* Current();

    // Takes a form in for the rest of the run and runs its FormCreate.
    void AddForm(Form* form);
    // Creates a form, takes it in and runs its FormCreate before the next form exists.
    template <class T> T* CreateForm() {
        T* form = new T;
        AddForm(form);
        return form;
    }

    void ShowForm(Form* form);
    void CloseForm(Form* form);
    // The shown forms, bottom first; the last one is on top.
    const QList<Form*>& ShownForms() const { return shown_; }
    Form* TopForm() const { return shown_.isEmpty() ? nullptr : shown_.last(); }

private:
    void Raise(Form* form);

    QStackedWidget* pages_;
    QList<Form*> shown_;
};
