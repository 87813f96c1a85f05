#include "support/prompts/file_dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

bool answer_file_dialog(const QString &typed, const std::function<void()> &command,
                        const std::function<void(QFileDialog &)> &check)
{
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || answered) {
            return;
        }
        answered = true;
        if (check) {
            check(*dialog);
        }
        auto *name_field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name_field->setText(typed);
        QTest::keyClick(name_field, Qt::Key_Return);
    });
    poll.start();
    command();
    poll.stop();
    return answered;
}
