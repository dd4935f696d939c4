/*
 * Draws the window's title bar and does what a system frame would: minimise, close and drag. A
 * press only notes the place; once the pointer has moved far enough, the bar asks the window
 * system to take over the move, and if that is refused it moves the window itself until the button
 * is released. The two buttons are children of the bar that run a stored action on the window.
 */
#include "player/main/window/caption_bar.h"

#include "player/main/window/push_control.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <functional>

namespace tunavo {

namespace {

// A small button that runs its action by two routes: press(), which the accessibility interface
// calls, and the release of the left mouse button.
class CaptionButton : public PushControl {
  public:
    CaptionButton(bool isClose, std::function<void()> action, QWidget* parent)
        : PushControl(parent), isClose_(isClose), action_(std::move(action)) {
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse test
        // in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        const QString name = isClose ? QStringLiteral("Close") : QStringLiteral("Minimize");
        setToolTip(name);
        setAccessibleName(name);
        setFixedSize(17, 15);
    }

    void press() override { action_(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hot = underMouse();
        p.setPen(QPen(QColor(110, 116, 128), 1));
        p.setBrush(hot ? (isClose_ ? QColor(170, 30, 30) : QColor(60, 64, 72))
                       : QColor(30, 32, 38));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(QPen(QColor(200, 230, 240), 1.6));
        const QPointF c = r.center();
        if (isClose_) {
            p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
            p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
        } else {
            p.drawLine(c + QPointF(-4, 3), c + QPointF(4, 3));
        }
        // Painted last so that the face does not cover it.
        focusFrame_.paint(p, *this);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acting on release, and only inside the button, lets the user back out by sliding off
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            action_();
    }

  private:
    bool isClose_;
    std::function<void()> action_;
};

} // namespace

CaptionBar::CaptionBar(const QString& title, QWidget* window)
    : QWidget(window), title_(title), window_(window) {
    setObjectName(QStringLiteral("CaptionBar"));
    setAttribute(Qt::WA_NoMousePropagation);
    minimise_ = new CaptionButton(
        false, [this] { window_->showMinimized(); }, this);
    close_ = new CaptionButton(
        true, [this] { window_->close(); }, this);
    // Returns false while the window has no native handle or when the platform declines, and
    // mouseMoveEvent then moves the window itself.
    startSystemMove = [this] {
        QWindow* handle = window_->windowHandle();
        return handle && handle->startSystemMove();
    };
    minimise_->setObjectName(QStringLiteral("MinimiseButton"));
    close_->setObjectName(QStringLiteral("CloseButton"));
}

void CaptionBar::resizeEvent(QResizeEvent*) {
    // Keep the buttons clear of the rounded corner on the right.
    const int y = (height() - close_->height()) / 2 + 1;
    // Close is placed first because the other button is measured from it: in a bar 300 wide, close
    // lands at 300 - 12 - 17 = 271 and minimise at 271 - 2 - 17 = 252.
    close_->move(width() - 12 - close_->width(), y);
    minimise_->move(close_->x() - 2 - minimise_->width(), y);
}

void CaptionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient grad(0, 0, 0, height());
    grad.setColorAt(0, QColor(0, 0, 96));
    grad.setColorAt(1, QColor(0, 0, 40));
    p.fillRect(rect(), grad);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 255, 255));
    // The title stops 4 pixels short of the minimise button: with that button at 252, it has from
    // 16 to 248. The bold font is already set on the painter, so the eliding below measures the
    // text as drawn.
    const QRect text = rect().adjusted(16, 0, -(width() - minimise_->x()) - 4, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(title_, Qt::ElideRight, text.width()));
}

void CaptionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressAt_ = event->globalPosition().toPoint();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->globalPosition().toPoint();
    if (dragging_) {
        window_->move(at - grabOffset_);
        return;
    }
    // Movement below Qt's drag distance counts as a click, so a slightly shaky press does not
    // shift the window.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
        (at - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the hand-over, because the release may go to the window manager and never
    // arrive here.
    pressed_ = false;
    // Let the window manager move the window where it can; else follow the pointer.
    if (startSystemMove && startSystemMove())
        return;
    dragging_ = true;
    // Measured from the press, not from the present position, so the grabbed point stays under the
    // pointer. A press at (110, 60) on a frame at (100, 50) gives (10, 10); a pointer at (130, 60)
    // then puts the window at (120, 50).
    grabOffset_ = pressAt_ - window_->frameGeometry().topLeft();
    window_->move(at - grabOffset_);
}

void CaptionBar::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
    dragging_ = false;
}

} // namespace tunavo
