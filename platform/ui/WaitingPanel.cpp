/*
 * Builds a form's waiting panel from a Setup. It sets the frame's geometry and an optional
 * vertical layout, then adds a label, a progress bar and a timer parented to the form. Each tick
 * of the timer calls Step through Guarded.
 */
#include "WaitingPanel.h"

#include "ErrorReport.h"
#include "Naming.h"

#include "common/ProgressAnimation.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

WaitingPanel::WaitingPanel(QWidget* form, const Setup& setup)
    : QFrame(form), restartEachStep_(setup.restartEachStep) {
    setObjectName(setup.name);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    if (setup.position)
        move(*setup.position);
    if (!setup.size.isEmpty())
        resize(setup.size);
    // With Rows::Placed no layout is made, so layout_ stays null and the label and bar are never
    // added to one.
    if (setup.rows != Rows::Placed) {
        layout_ = new QVBoxLayout(this);
        if (setup.rows == Rows::Tight) {
            layout_->setContentsMargins(6, 3, 6, 3);
            layout_->setSpacing(2);
        }
    }

    label_ = Named(new QLabel(QStringLiteral("Asteptati..."), this), setup.labelName);
    if (setup.centredLabel)
        label_->setAlignment(Qt::AlignCenter);
    bar_ = Named(new QProgressBar(this), setup.barName);
    bar_->setRange(0, 100);
    if (setup.barAtZero)
        bar_->setValue(0);
    bar_->setTextVisible(false);
    if (setup.barHeight > 0)
        bar_->setFixedHeight(setup.barHeight);
    if (layout_) {
        layout_->addWidget(label_);
        layout_->addWidget(bar_);
    }

    timer_ = Named(new QTimer(form), setup.timerName);
    timer_->setInterval(setup.intervalMs);
    // When each step restarts the timer, it is single-shot: Step stops it and starts it again
    // around the bar update, so the next interval counts from the end of the step.
    timer_->setSingleShot(setup.restartEachStep);
    connect(timer_, &QTimer::timeout, this, Guarded([this] { Step(); }));
}

void WaitingPanel::Step() {
    if (restartEachStep_)
        timer_->stop();
    bar_->setValue(NextProgressValue(bar_->value()));
    if (restartEachStep_)
        timer_->start();
}
