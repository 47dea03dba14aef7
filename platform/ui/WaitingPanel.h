#pragma once

#include <QFrame>
#include <QPoint>
#include <QSize>

#include <optional>
#include <tuple>

class QLabel;
class QProgressBar;
class QTimer;
class QVBoxLayout;

// A form's waiting panel: "Asteptati..." over a progress bar that a timer steps while the form
// waits. The timer is a child of the form, beside its other timers; starting, stopping and
// showing stay with the form.
// No Q_OBJECT: to style sheets, the accessibility bus and the tests the panel is a QFrame.
class WaitingPanel : public QFrame {
public:
    // How the label and the bar sit in the frame.
    enum class Rows {
        Placed, // no layout: the form places them when it shows the panel
        Spaced, // one under the other, with the style's margins
        Tight,  // narrow margins, for a panel whose further rows must fit a small height
    };

    // What differs from form to form; the names are the ones the form's members and the tests
    // know the parts by.
    struct Setup {
        const char* name;
        const char* labelName;
        const char* barName = "ProgressBar1";
        const char* timerName;
        int intervalMs;
        // A single-shot timer that each step starts again, or a repeating one.
        bool restartEachStep = true;
        Rows rows = Rows::Spaced;
        bool centredLabel = true;
        int barHeight = 0; // a fixed height; 0 leaves it to the layout or the form
        // The bar at 0 from the start; else it stays unset until the form first shows the panel.
        bool barAtZero = false;
        QSize size;                     // empty: sized by the form
        std::optional<QPoint> position; // where it stands until the form first places it
    };

    WaitingPanel(QWidget* form, const Setup& setup);

    QLabel* Label() const { return label_; }
    QProgressBar* Bar() const { return bar_; }
    QTimer* Timer() const { return timer_; }
    // The frame and the three parts, for the form's members: std::tie(Panel, Label, Bar, Timer).
    std::tuple<QFrame*, QLabel*, QProgressBar*, QTimer*> Parts() {
        return {this, label_, bar_, timer_};
    }
    // For rows a form adds below the bar; none with Rows::Placed.
    QVBoxLayout* Layout() const { return layout_; }

    // What the timer does on each tick: the bar moves on by one step of the animation.
    void Step();

private:
    QVBoxLayout* layout_ = nullptr;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer* timer_ = nullptr;
    bool restartEachStep_ = true;
};
