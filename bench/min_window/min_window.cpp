// The least a Qt program can do to show the play field twenty times a second:
// one window of the main window's size that repaints a 681 x 566 RGB32 image
// from a precise 50 ms timer. bench/perf_run.sh compares the game against it.

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
constexpr QRect kField{58, 56, 681, 566};
constexpr int kTickMs = 50;

class FieldWindow : public QWidget {
  public:
    FieldWindow() : image_(kField.size(), QImage::Format_RGB32) {
        // A gradient rather than a flat colour, so that no copy can be skipped.
        for (int y = 0; y < image_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = 0; x < image_.width(); ++x) line[x] = qRgb(x % 256, y % 256, 128);
        }
        setWindowTitle(QStringLiteral("min_window"));
        setFixedSize(kWindowWidth, kWindowHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { update(kField); });
        timer_.start(kTickMs);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        if (!kField.contains(event->rect())) painter.fillRect(rect(), Qt::white);
        painter.drawImage(kField.topLeft(), image_);
    }

  private:
    QImage image_;
    QTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FieldWindow window;
    window.show();
    return application.exec();
}
