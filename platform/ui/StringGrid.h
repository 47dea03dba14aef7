#pragma once

#include <QTableView>

#include <functional>
#include <vector>

class QPainter;
class QScroller;
class StringGridModel;
class StringTable;

// A grid of text cells over a StringTable: one selected row at most, headers, hidden columns,
// fixed column widths and row height, and a paint hook drawn over each cell. Made for a touch
// screen: only a tap (press and release on one cell, no scrolling between) selects a row and
// raises CellClick; a finger drag scrolls; keys never move the selection.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    // Called after a cell's own painting, with the cell's rectangle in viewport coordinates.
    using CellPainter = std::function<void(QPainter*, const QRect& cellRect, int col, int row)>;

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    // Keeps the selected row when it still exists, clears it otherwise.
    void SetRowCount(int count);

    const QString& Cells(int col, int row) const;
    void SetCells(int col, int row, QString text);

    QString Header(int col) const;
    void SetHeader(int col, const QString& text);
    QStringList Headers() const;
    // Makes as many columns as there are headers.
    void SetHeaders(const QStringList& headers);

    bool ColumnVisible(int col) const;
    void SetColumnVisible(int col, bool visible);
    // Hidden columns keep their width for when they are shown again.
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    void SetColWidths(const std::vector<int>& widths);
    int RowHeight() const;
    void SetRowHeight(int height);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // The selected row, -1 when none.
    int Selected() const;
    void SetSelected(int row);

    const StringTable& Table() const;
    // Replaces every row with one model reset; the selected row stays when it still exists.
    void SetTable(StringTable table);
    // The same, letting fill rewrite the grid's own table (and reuse its storage).
    void RefillTable(const std::function<void(StringTable&)>& fill);
    StringGridModel* Model() const { return model_; }

    void SetCellPainter(CellPainter painter);
    const CellPainter& CellPainterHook() const { return cellPainter_; }
    void Repaint();

signals:
    // A tap on a cell; its row is the selected row by then.
    void CellClick(int col, int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyColumnLayout();
    int FirstVisibleColumn() const;

    StringGridModel* model_;
    CellPainter cellPainter_;
    std::vector<int> colWidths_;
    std::vector<bool> colHidden_;
    QScroller* scroller_;
    QPersistentModelIndex pressedCell_;
    // Still a tap: the press was on a cell and the scroller has not started to scroll since.
    bool tapPending_ = false;
};
