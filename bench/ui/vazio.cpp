// The smallest Qt Widgets program that shows a window: prints a line once its first frame is
// painted, then ends. The start-up reference for bench_ui.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
class Vazia : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (pintou_) return;
        pintou_ = true;
        QTimer::singleShot(0, [] {
            std::puts("pintou");
            std::fflush(stdout);
            QApplication::quit();
        });
    }
    bool pintou_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Vazia w;
    w.resize(1280, 800);
    w.show();
    return app.exec();
}
