// A small window of its own that drags one file when pressed, as a file manager does:
// `file_drag_source <file> <x> <y>`. It prints "ready" once the display shows it and,
// when the drag ends, the action the drop target took ("dropped: copy", "dropped: none").

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class FileDragSource : public QWidget {
public:
    explicit FileDragSource(QString path) : path_(std::move(path)) {}

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path_)});
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        const char *name = action == Qt::CopyAction   ? "copy"
                           : action == Qt::MoveAction ? "move"
                           : action == Qt::LinkAction ? "link"
                                                      : "none";
        std::printf("dropped: %s\n", name);
        std::fflush(stdout);
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: file_drag_source <file> <x> <y>\n");
        return 2;
    }
    FileDragSource source(arguments.at(1));
    source.setWindowTitle(QStringLiteral("File drag source"));
    source.setGeometry(arguments.at(2).toInt(), arguments.at(3).toInt(), 160, 100);
    source.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (source.windowHandle() != nullptr && source.windowHandle()->isExposed()) {
            poll.stop();
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    poll.start(20);
    return QApplication::exec();
}
