#include "ReleaseWatch.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
// Lives as the widget's child, so a release queued for a deleted widget is dropped with it.
class ReleaseWatcher : public QObject {
public:
    ReleaseWatcher(QWidget* widget, std::function<void()> handler)
        : QObject(widget), handler_(std::move(handler)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            // The widget handles the event after the filters; the queued call comes after that.
            QMetaObject::invokeMethod(this, handler_, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};
} // namespace

void AfterMouseRelease(QWidget* widget, std::function<void()> handler) {
    new ReleaseWatcher(widget, std::move(handler));
}
