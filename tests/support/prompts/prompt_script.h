#pragma once

// The prompts a test expects, in order, each with its answer. Handed to the window as its
// prompt answerer, it checks each prompt's class and title and answers it; a prompt that
// was not expected, or one whose answer left it open, is noted as a failure and ended with
// its escape result, so a test never hangs in a prompt's wait.

#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QPushButton;
class VeldranPopupWindow;

// How a prompt showed when it was answered, and where its keys went: a prompt asked again
// is compared with a new one of the same texts.
struct SeenPrompt {
    QPointer<VeldranPopupWindow> popup;
    QSize size;
    QImage image;
    // The widget with the program's keyboard focus, when it is in the prompt (else all
    // empty): its text and, for a field, what is selected and whether it offers an undo.
    QString focus_text;
    QString focus_selected;
    bool focus_undo = false;
};

class PromptScript {
public:
    using Answer = std::function<void(VeldranPopupWindow &)>;

    // Expects a prompt of class `class_name` (its meta-object's name) titled `title`.
    PromptScript &expect(const QString &class_name, const QString &title, Answer answer);

    // The function the window calls for each prompt it shows.
    std::function<void(VeldranPopupWindow &)> answerer();

    // Expected prompts that never came, and what went wrong; empty when all went as planned.
    QStringList failures() const;
    int answered() const { return answered_; }

    // ---- Answers -----------------------------------------------------------------------

    // A left click on the visible action button whose shown text (mnemonics removed) is `text`.
    static Answer click(const QString &text);
    // A key press (and release) on the widget that has the focus, else on the popup.
    static Answer key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types `text` into the focused widget, then presses `then` (0 for nothing).
    static Answer type(const QString &text, int then = 0);
    static Answer finish(const QVariant &result);
    static Answer close();
    // Runs `inspect` on the popup first, then `answer`.
    static Answer inspect(std::function<void(VeldranPopupWindow &)> inspect, Answer answer);
    // Notes in `seen` how the popup shows, then runs `answer`.
    static Answer noting(SeenPrompt &seen, Answer answer);

    // The popup's push button that shows `text`, or null.
    static QPushButton *button_of(VeldranPopupWindow &popup, const QString &text);

private:
    struct Expected {
        QString class_name;
        QString title;
        Answer answer;
    };
    std::vector<Expected> expected_;
    std::size_t next_ = 0;
    int answered_ = 0;
    QStringList failures_;
};
