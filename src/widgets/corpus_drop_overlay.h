#pragma once

// A quiet accent card with a short message, laid over one region of the window while
// transcript files are dragged onto it: over the corpus navigator ("Drop to add to
// corpus") and over the import editor ("Drop to load text"). It takes neither focus nor
// the pointer, so the drop lands on the target beneath it.

#include <QColor>
#include <QString>
#include <QWidget>

class CorpusDropOverlay : public QWidget {
    Q_OBJECT

public:
    static const QString DEFAULT_MESSAGE;

    // The parent is the widget whose coordinates the overlay's geometry uses.
    explicit CorpusDropOverlay(QWidget *parent = nullptr);

    // An accent that is not a valid colour gives the brand accent. Repaints.
    void set_appearance(bool light, const QColor &accent);
    // An empty message shows the default one. Repaints.
    void set_message(const QString &message);

    bool light() const { return light_; }
    QColor accent() const { return accent_; }
    QString message() const { return message_; }
    // The card's fill and outline colours and the text colour for the current look.
    QColor fill_colour() const;
    QColor border_colour() const;
    QColor text_colour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool light_ = false;
    QColor accent_;
    QString message_;
};
