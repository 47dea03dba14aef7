#include "StringGrid.h"

#include "ErrorReport.h"
#include "StringGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScroller>
#include <QStyledItemDelegate>

#include <utility>

namespace {
constexpr int DefaultColWidth = 64;
constexpr int DefaultRowHeight = 22;
// No screen shows more of one cell than this. Qt lays out a cell's whole text at every paint to
// elide it: a value of a megabyte from a reply held the user-interface thread a second a paint.
constexpr qsizetype kShownCellChars = 4096;

// Hands the cell to the grid's hook for its fills, then paints it as usual over them: a fill
// laid over the text would grey it.
class CellPainterDelegate : public QStyledItemDelegate {
public:
    explicit CellPainterDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (const StringGrid::CellPainter& hook = grid_->CellPainterHook()) {
            painter->save();
            RunHandler([&] { hook(painter, option.rect, index.column(), index.row()); });
            painter->restore();
        }
        QStyledItemDelegate::paint(painter, option, index);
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
        switch (state) {
        case QScroller::Pressed:
            // Rows share their cells between copies: this costs no copy of a cell.
            rowsAtFingerDown_ = model_->Table();
            break;
        case QScroller::Dragging:
        case QScroller::Scrolling:
            tapPending_ = false;
            rowsAtFingerDown_.reset();
            break;
        case QScroller::Inactive:
            // The scroller goes inactive at the finger's release just before it hands over a
            // press it still holds.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (scroller_->state() == QScroller::Inactive)
                        rowsAtFingerDown_.reset();
                },
                Qt::QueuedConnection);
            break;
        }
    });
    // Every change the model makes to its rows.
    connect(model_, &QAbstractItemModel::modelReset, this, &StringGrid::EndTapIfRowChanged);
    connect(model_, &QAbstractItemModel::dataChanged, this, &StringGrid::EndTapIfRowChanged);
    for (auto resized : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                         &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model_, resized, this, &StringGrid::EndTapIfRowChanged);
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

QString StringGrid::Cells(int col, int row) const {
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

int StringGrid::LastVisibleColumn() const {
    for (int col = ColCount() - 1; col >= 0; --col)
        if (!colHidden_[col])
            return col;
    return -1;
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

void StringGrid::Reselect(int row) {
    // Qt scrolls to a new current cell: a list refilled every two seconds would pull the agent
    // back to the chosen row while scrolling away from it.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    SetSelected(row);
    setAutoScroll(scrolls);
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
            grid->Reselect(selected < grid->RowCount() ? selected : -1);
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

bool StringGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ScrollPrepare) {
        // Qt's views select on the press and, when the finger goes on to drag, put back the
        // selection of before the press. This grid selects only on a tap, and the selection Qt
        // would put back is gone once a refill during the press has reset the rows.
        executeDelayedItemsLayout();
        return QAbstractScrollArea::viewportEvent(event);
    }
    return QTableView::viewportEvent(event);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    // No selecting yet: the finger may go on to drag. The scroller ends the tap if it scrolls.
    event->accept();
    const QModelIndex cell =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    const std::optional<StringTable> rowsAtFingerDown = std::exchange(rowsAtFingerDown_, {});
    pressed_ = {};
    tapPending_ = cell.isValid();
    if (!tapPending_)
        return;
    pressed_ = {cell.row(), cell.column(), model_->Table().Row(cell.row())};
    // The scroller may hand a press over after a delay; the finger touched the rows of then.
    if (rowsAtFingerDown)
        tapPending_ = HoldsPressedRow(*rowsAtFingerDown);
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
                     released.row() == pressed_.row && released.column() == pressed_.col;
    pressed_ = {};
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

bool StringGrid::HoldsPressedRow(const StringTable& rows) const {
    return pressed_.row < rows.RowCount() && rows.Row(pressed_.row) == pressed_.cells;
}

void StringGrid::EndTapIfRowChanged() {
    if (tapPending_ && !HoldsPressedRow(model_->Table()))
        tapPending_ = false;
}

int StringGrid::FirstVisibleColumn() const {
    for (int col = 0; col < ColCount(); ++col)
        if (!colHidden_[col])
            return col;
    return 0;
}
