#pragma once

// What the clipboard and export tests share: a results table of any size computed on
// demand (the concordance's headings, a token cell with its match roles), and the texts
// of a prompt.

#include "base/item_roles_and_limits.h"
#include "widgets/veldran_popup_window.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QLabel>
#include <QStringList>

#include <vector>

namespace veldran::test {

// Rows "S<r>", "left <r>", "w<r>", "right", "f.txt", "<r+1>"; the token cell carries the
// match positions and full text as the concordance gives them.
class GeneratedResults : public QAbstractTableModel {
public:
    explicit GeneratedResults(int rows, QObject *parent = nullptr) : QAbstractTableModel(parent), rows_(rows) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 6; }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        static const QStringList headings = {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6) {
            return headings.at(section);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid()) {
            return {};
        }
        const int row = index.row();
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return QStringLiteral("S%1").arg(row);
            case 1:
                return QStringLiteral("left %1").arg(row);
            case 2:
                return QStringLiteral("w%1").arg(row);
            case 3:
                return QStringLiteral("right");
            case 4:
                return QStringLiteral("f.txt");
            default:
                return QString::number(row + 1);
            }
        }
        if (index.column() == 2) {
            if (role == Qt::UserRole) {
                return 5;
            }
            if (role == Qt::UserRole + 1) {
                return 5 + QString::number(row).size() + 1;
            }
            if (role == FULL_TOKEN_TEXT_ROLE) {
                return QStringLiteral("w%1").arg(row);
            }
        }
        return {};
    }

private:
    int rows_;
};

// Every label's text of a prompt, one per line.
inline QString prompt_text(VeldranPopupWindow &popup)
{
    QStringList texts;
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// The records of a CSV file as the exports write it (a byte order mark, quoted fields with
// doubled quotes, CRLF terminators); empty when the file cannot be read.
inline std::vector<QStringList> read_csv_records(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty()) {
        record << field;
        records.push_back(record);
    }
    return records;
}

}  // namespace veldran::test
