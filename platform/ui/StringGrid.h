#pragma once

#include "common/StringTable.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QScroller;
class StringGridModel;

// A grid of text cells over a StringTable: one selected row at most, headers, hidden columns,
// fixed column widths and row height, and a paint hook drawn under each cell's text. Made for a
// touch screen: only a tap selects a row and raises CellClick. A tap is a press and a release on
// one cell with no scrolling between, while that cell's row holds the cells it held at the press
// (a refill between that leaves the row as it was keeps the tap). A finger drag scrolls; keys
// never move the selection.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    // Called before a cell's own painting, so its fills lie under the text and the selection,
    // with the cell's rectangle in viewport coordinates.
    using CellPainter = std::function<void(QPainter*, const QRect& cellRect, int col, int row)>;

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    // Keeps the selected row when it still exists, clears it otherwise.
    void SetRowCount(int count);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, QString text);

    QString Header(int col) const;
    void SetHeader(int col, const QString& text);
    QStringList Headers() const;
    // Makes as many columns as there are headers.
    void SetHeaders(const QStringList& headers);

    bool ColumnVisible(int col) const;
    // The rightmost shown column, -1 when none is shown.
    int LastVisibleColumn() const;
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
    // Selects row and scrolls it into view; -1 (or a row that does not exist) selects none.
    void SetSelected(int row);

    const StringTable& Table() const;
    // Replaces every row with one model reset; the selected row stays when it still exists, and
    // the grid stays scrolled where it was.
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
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The cell a press landed on and the cells its row held then.
    struct PressedCell {
        int row = -1;
        int col = -1;
        std::vector<QString> cells;
    };

    void ApplyColumnLayout();
    int FirstVisibleColumn() const;
    // Selects row without scrolling, as a refill keeps the row the agent chose.
    void Reselect(int row);
    // The pressed row of rows holds the cells it held at the press.
    bool HoldsPressedRow(const StringTable& rows) const;
    // Ends the tap under way when a change of the rows left its row holding other cells.
    void EndTapIfRowChanged();

    StringGridModel* model_;
    CellPainter cellPainter_;
    std::vector<int> colWidths_;
    std::vector<bool> colHidden_;
    QScroller* scroller_;
    PressedCell pressed_;
    // Still a tap: the press was on a cell, its row has kept its cells and the scroller has not
    // started to scroll since.
    bool tapPending_ = false;
    // The rows as they were when the scroller saw the finger go down, until the press it holds
    // back reaches the grid.
    std::optional<StringTable> rowsAtFingerDown_;
};
