#include "StringGrid.h"

#include "ErrorReport.h"
#include "StringGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScroller>
#include <QStyledItemDelegate>

namespace {
constexpr int DefaultColWidth = 64;
constexpr int DefaultRowHeight = 22;
// No screen shows more of one cell than this. Qt lays out a cell's whole text at every paint to
// elide it: a value of a megabyte from a reply held the user-interface thread a second a paint.
constexpr qsizetype kShownCellChars = 4096;

// Paints the cell as usual, then hands it to the grid's hook for its overlay.
class CellPainterDelegate : public QStyledItemDelegate {
public:
    explicit CellPainterDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const StringGrid::CellPainter& hook = grid_->CellPainterHook();
        if (!hook)
            return;
        painter->save();
        RunHandler([&] { hook(painter, option.rect, index.column(), index.row()); });
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.size() > kShownCellChars) {
            qsizetype end = kShownCellChars;
            if (option->text.at(end - 1).isHighSurrogate())
                --end;
            option->text.truncate(end);
        }
    }

private:
    StringGrid* grid_;
};
} // namespace

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), model_(new StringGridModel(this)) {
    setModel(model_);
    setItemDelegate(new CellPainterDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    // Fixed rows keep a refill of many rows free of per-row measuring.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    horizontalHeader()->setHighlightSections(false);
    // Qt selects on the press and reports a click after a drag; a tap is decided here instead.
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    scroller_ = QScroller::scroller(viewport());
    connect(scroller_, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Dragging || state == QScroller::Scrolling)
            tapPending_ = false;
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int newSize) {
                // A hidden column reports 0; its width is the one it had.
                if (col < static_cast<int>(colWidths_.size()) && !colHidden_[col] && newSize > 0)
                    colWidths_[col] = newSize;
            });
}

StringGrid::~StringGrid() = default;

int StringGrid::ColCount() const {
    return model_->columnCount();
}

void StringGrid::SetColCount(int count) {
    model_->SetColCount(count);
    ApplyColumnLayout();
}

int StringGrid::RowCount() const {
    return model_->rowCount();
}

void StringGrid::SetRowCount(int count) {
    const int selected = Selected();
    model_->SetRowCount(count);
    if (selected >= RowCount())
        SetSelected(-1);
}

const QString& StringGrid::Cells(int col, int row) const {
    return model_->Cell(col, row);
}

void StringGrid::SetCells(int col, int row, QString text) {
    model_->SetCell(col, row, std::move(text));
}

QString StringGrid::Header(int col) const {
    return model_->Headers().value(col);
}

void StringGrid::SetHeader(int col, const QString& text) {
    model_->SetHeader(col, text);
}

QStringList StringGrid::Headers() const {
    return model_->Headers();
}

void StringGrid::SetHeaders(const QStringList& headers) {
    SetColCount(static_cast<int>(headers.size()));
    for (int col = 0; col < headers.size(); ++col)
        model_->SetHeader(col, headers[col]);
}

bool StringGrid::ColumnVisible(int col) const {
    return col >= 0 && col < static_cast<int>(colHidden_.size()) && !colHidden_[col];
}

void StringGrid::SetColumnVisible(int col, bool visible) {
    if (col < 0 || col >= ColCount())
        return;
    colHidden_[col] = !visible;
    setColumnHidden(col, !visible);
}

int StringGrid::ColWidth(int col) const {
    return col >= 0 && col < static_cast<int>(colWidths_.size()) ? colWidths_[col] : 0;
}

void StringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount())
        return;
    colWidths_[col] = width;
    // Qt keeps the width of a hidden column for when it is shown again.
    setColumnWidth(col, width);
}

void StringGrid::SetColWidths(const std::vector<int>& widths) {
    for (int col = 0; col < static_cast<int>(widths.size()); ++col)
        SetColWidth(col, widths[col]);
}

int StringGrid::RowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void StringGrid::SetRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
}

bool StringGrid::ReadOnly() const {
    return model_->ReadOnly();
}

void StringGrid::SetReadOnly(bool readOnly) {
    model_->SetReadOnly(readOnly);
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

int StringGrid::Selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void StringGrid::SetSelected(int row) {
    QItemSelectionModel* selection = selectionModel();
    if (row < 0 || row >= RowCount()) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(model_->index(row, FirstVisibleColumn()),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

const StringTable& StringGrid::Table() const {
    return model_->Table();
}

void StringGrid::SetTable(StringTable table) {
    RefillTable([&table](StringTable& rows) { rows = std::move(table); });
}

void StringGrid::RefillTable(const std::function<void(StringTable&)>& fill) {
    const int selected = Selected();
    struct LayoutScope {
        StringGrid* grid;
        int selected;
        ~LayoutScope() {
            grid->ApplyColumnLayout();
            grid->SetSelected(selected < grid->RowCount() ? selected : -1);
        }
    };
    const LayoutScope scope{this, selected};
    model_->RefillTable(fill);
}

void StringGrid::SetCellPainter(CellPainter painter) {
    cellPainter_ = std::move(painter);
    Repaint();
}

void StringGrid::Repaint() {
    viewport()->update();
}

void StringGrid::ApplyColumnLayout() {
    // New columns start at the default width, shown; existing ones keep what they were given.
    const int count = ColCount();
    colWidths_.resize(count, DefaultColWidth);
    colHidden_.resize(count, false);
    for (int col = 0; col < count; ++col) {
        if (isColumnHidden(col) != colHidden_[col])
            setColumnHidden(col, colHidden_[col]);
        setColumnWidth(col, colWidths_[col]);
    }
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    // No selecting yet: the finger may go on to drag. The scroller ends the tap if it scrolls.
    event->accept();
    pressedCell_ = event->button() == Qt::LeftButton
                       ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                       : QPersistentModelIndex();
    tapPending_ = pressedCell_.isValid();
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second tap of a double tap is a tap of its own.
    mousePressEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    // Qt would drag the selection along with the finger.
    event->accept();
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QModelIndex released = indexAt(event->position().toPoint());
    const bool tap = tapPending_ && event->button() == Qt::LeftButton && released.isValid() &&
                     released == pressedCell_;
    pressedCell_ = QPersistentModelIndex();
    tapPending_ = false;
    if (!tap)
        return;
    SetSelected(released.row());
    emit CellClick(released.column(), released.row());
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // Keys would move the selected row without a tap.
    event->ignore();
}

int StringGrid::FirstVisibleColumn() const {
    for (int col = 0; col < ColCount(); ++col)
        if (!colHidden_[col])
            return col;
    return 0;
}
