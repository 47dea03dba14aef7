#pragma once

#include "common/StringTable.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// The cells and headers behind a StringGrid. A refill moves a whole table in with one reset, so
// a large table shows without one item per cell.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const StringTable& Table() const { return table_; }
    void SetTable(StringTable table);
    // Lets fill rewrite the table in place, inside one model reset.
    void RefillTable(const std::function<void(StringTable&)>& fill);
    void SetColCount(int count);
    void SetRowCount(int count);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, QString text);

    const QStringList& Headers() const { return headers_; }
    void SetHeader(int col, const QString& text);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

private:
    bool Contains(int col, int row) const;

    StringTable table_;
    QStringList headers_;
    bool readOnly_ = false;
};
