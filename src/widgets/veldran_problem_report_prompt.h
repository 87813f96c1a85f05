#pragma once

// The form in which the user writes one problem report: a category, what happened, the
// optional steps and reply address, and whether sanitised diagnostics go with it. It only
// collects and checks; it ends with true after a review whose checks pass, false otherwise.

#include "base/python_json.h"
#include "widgets/veldran_popup_window.h"

#include <QColor>
#include <QPair>
#include <QString>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class VeldranProblemReportPrompt : public VeldranPopupWindow {
    Q_OBJECT

public:
    static constexpr int MAX_DESCRIPTION_LENGTH = 3000;
    static constexpr int MAX_STEPS_LENGTH = 2000;
    static constexpr int MAX_EMAIL_LENGTH = 254;

    // (label, key) in display order.
    static QVector<QPair<QString, QString>> categories();

    // `draft`: an object with any of category, description, steps, reply_email and
    // include_diagnostics; anything else (null included) counts as an empty draft.
    explicit VeldranProblemReportPrompt(const veldran::ordered_json &draft = veldran::ordered_json(),
                                        QWidget *parent = nullptr);

    bool is_resizable_popup() const override;
    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    // The five members, texts stripped as Python strips them; usable again as a draft.
    veldran::ordered_json value() const;
    // Runs the checks in order; the first failure shows its message and keeps the form
    // open, else the form ends with true.
    void validate_and_accept();
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    QComboBox *category_combo = nullptr;
    QPlainTextEdit *description_field = nullptr;
    QPlainTextEdit *steps_field = nullptr;
    QLineEdit *email_field = nullptr;
    QCheckBox *diagnostics_checkbox = nullptr;
    QLabel *validation_label = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *review_button = nullptr;

private:
    veldran::ordered_json draft_;
};
