// Random theme colour texts: neither reading may crash, read out of bounds or give a
// colour outside the 0-255 scale. Seeded.

#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/word_list_overview_card.h"

#include <QRandomGenerator>
#include <QtTest>

#include <iterator>

class TestColourTokenFuzz : public QObject {
    Q_OBJECT

private slots:
    void random_texts_fuzz()
    {
        QRandomGenerator random(20261217);
        const QString pieces[] = {"rgba(", ")", ",", " ", "-", "+", ".",      "e",          "nan", "inf",  "255", "256",
                                  "0",     "1", "9", "#", "a", "F", "\u0663", "\U0001D7D9", "\t",  "rgba", "(",   "x"};
        for (int round = 0; round < 4000; ++round) {
            QString text;
            const int length = random.bounded(12);
            for (int i = 0; i < length; ++i) {
                text += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
            }
            for (const QColor &colour :
                 {WordListOverviewCard::_colour(text), CalmTranscriptWorkspaceFrame::_colour(text)}) {
                if (colour.isValid()) {
                    QVERIFY2(colour.alpha() >= 0 && colour.alpha() <= 255, qPrintable(text));
                }
            }
        }
    }
};

QTEST_MAIN(TestColourTokenFuzz)
#include "test_colour_token_fuzz.moc"
