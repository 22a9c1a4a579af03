// The baseline of the start-up benchmark: a bare Qt program that shows one empty window
// of the viewer's size. The paint hook times its first paint as it does the viewer's.
#include "bench/ui/paint_hook.h"

#include <QApplication>
#include <QWidget>

namespace {
QWidget* window = nullptr;
}

namespace benchhook {
QWidget* Target() { return window; }
bool ShowsView() { return true; }
std::string Shown() { return {}; }
void Prepare(const std::string&, std::function<void()> ready) { ready(); }
void Choose(const std::string&, std::function<void()>) {}
}  // namespace benchhook

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    window = &w;
    w.setGeometry(80, 100, 500, 370);
    w.show();
    return QApplication::exec();
}
