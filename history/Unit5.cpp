/*
 * Builds the stock list form: a large title, a filter line, a read-only two-column grid and an
 * "Iesire" button. FormCreate gives the grid its two headers and resets StockMirror to an empty
 * table with the same two columns. Each keystroke in the filter passes the text, the grid and the
 * mirror to the new-order form's single-grid filter, so StockMirror is where the full list must be
 * kept. The cell painter only bands odd rows.
 */
#include "Unit5.h"

#include "orders/Unit3.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Naming.h"
#include "platform/ui/RowColouring.h"
#include "platform/ui/StringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm5* Form5 = nullptr;

namespace {
constexpr int kStockColumns = 2; // name, quantity
}

TForm5::TForm5() {
    setObjectName("Form5");
    // The global pointer is set as soon as the form is built, so other forms reach it through
    // Form5.
    Form5 = this;
    auto* page = new QVBoxLayout(this);

    Label2 = Named(new QLabel(QStringLiteral("Stoc la data:"), this), "Label2");
    Label2->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label2->font();
    titleFont.setPointSize(20);
    Label2->setFont(titleFont);
    page->addWidget(Label2);

    auto* filterLine = new QHBoxLayout;
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Label1 = BuddyLabel(QStringLiteral("Filtreaza"), "Label1", Edit1, this);
    filterLine->addWidget(Label1);
    filterLine->addWidget(Edit1, 1);
    page->addLayout(filterLine);

    StringGrid1 = Grid("StringGrid1", this);
    page->addWidget(StringGrid1, 1);

    Button1 = Named(new QPushButton(QStringLiteral("Iesire"), this), "Button1");
    Button1->setFixedHeight(50);
    page->addWidget(Button1);

    // textEdited fires only on user edits, not on setText, so code that changes the filter text
    // does not refilter the grid.
    connect(Edit1, &QLineEdit::textEdited, this, Guarded([this] { Edit1Typing(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    StringGrid1->SetCellPainter([this](QPainter* painter, const QRect& rect, int col, int row) {
        StringGrid1DrawColumnCell(painter, rect, col, row);
    });
}

void TForm5::FormCreate() {
    StringGrid1->SetRowCount(1);
    StringGrid1->SetRowHeight(25);
    StringGrid1->SetHeaders({QStringLiteral("Nume Articol"), QStringLiteral("Cant")});
    StringGrid1->SetColWidth(0, 350);
    StringGrid1->SetReadOnly(true);
    // The mirror's width matches the grid's two headers, name then quantity, and it starts with no
    // rows.
    StockMirror = StringTable(kStockColumns, 0);
}

void TForm5::Edit1Typing() {
    // The stock list filters with the new-order form's filter, as the new order's list does.
    Form3->FilterStringGridSingle(Edit1->text(), StringGrid1, &StockMirror);
}

void TForm5::StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row) {
    // No column is passed, so every column takes the band.
    PaintOddRowBand(painter, cellRect, col, row, *StringGrid1);
}

void TForm5::Button1Click() {
    Close();
}
