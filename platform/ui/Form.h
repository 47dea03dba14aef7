#pragma once

#include <QWidget>

class FormHost;

// One screen of the application: created once, then shown on top of the form host and closed
// again. The hooks are the form's own events; an exception they throw is reported, not passed on.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Puts the form on top of the host; it gets FormShow.
    void Show();
    // Takes the form off the host; the form beneath comes on top again and gets FormShow.
    void Close();
    // On the host's stack of shown forms, on top or beneath.
    bool IsShown() const;

signals:
    void Shown();
    void Closed();

protected:
    friend class FormHost;
    // Runs once, when the host takes the form in.
    virtual void FormCreate() {}
    // Runs each time the form comes on top.
    virtual void FormShow() {}
    // Runs when the form is closed.
    virtual void FormClose() {}
    // Runs when the form's size changes.
    virtual void FormResize() {}

    void resizeEvent(QResizeEvent* event) override;
};
