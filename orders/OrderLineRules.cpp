#include "OrderLineRules.h"

#include "common/Assertion.h"
#include "common/CodedItem.h"
#include "common/ColumnWidth.h"
#include "common/StringTable.h"

#include <QRect>
#include <QSize>
#include <QtNumeric>

#include <algorithm>
#include <limits>

static const int kPanelWidth = 370;
static const int kPanelHeight = 170;

static const QString& CellOf(const std::vector<QString>& cells, int col) {
    static const QString empty;
    return col < static_cast<int>(cells.size()) ? cells[col] : empty;
}

static QString TwoLines(const QString& first, const QString& second) {
    return first + u'\n' + second;
}

static QString InvalidQuantityMessage(const QString& text) {
    return QStringLiteral("Cantitate invalida: \"%1\" nu este un numar intreg intre %2 si %3.")
        .arg(text)
        .arg(std::numeric_limits<int>::min())
        .arg(std::numeric_limits<int>::max());
}

static QString SumOutOfRangeMessage(int first, int second) {
    return QStringLiteral("Cantitate invalida: suma %1 + %2 iese din intervalul %3 ... %4.")
        .arg(first)
        .arg(second)
        .arg(std::numeric_limits<int>::min())
        .arg(std::numeric_limits<int>::max());
}

QuantitySum AddQuantities(const QString& lineText, const QString& addedText) {
    // Both quantities are read before anything is written, so a bad one changes nothing.
    const std::optional<int> lineQuantity = WholeQuantity(lineText);
    if (!lineQuantity)
        return {std::nullopt, InvalidQuantityMessage(lineText)};
    const std::optional<int> added = WholeQuantity(addedText);
    if (!added)
        return {std::nullopt, InvalidQuantityMessage(addedText)};
    int sum = 0;
    if (qAddOverflow(*lineQuantity, *added, &sum))
        return {std::nullopt, SumOutOfRangeMessage(*lineQuantity, *added)};
    return {sum, QString()};
}

// Normal mode: the first line of the same ItemId gets the sum, else a new line goes in.
static AddResult MergeOrAppend(StringTable& order, const AddRequest& request) {
    const PickListRow& pick = *request.pick;
    for (int row = 0; row < order.RowCount(); ++row) {
        if (order.Cell(kLineItemId, row) != pick.itemId)
            continue;
        const QuantitySum sum = AddQuantities(order.Cell(kLineQuantity, row), request.quantity);
        if (!sum.sum)
            return {AddOutcome::Failed, sum.message, row};
        order.SetCell(kLineQuantity, row, QString::number(*sum.sum));
        return {AddOutcome::Merged, QString(), row};
    }
    const SideResolution side = ResolveSide(false, LensSide::None, pick.sideCode);
    const int row = order.AppendRow(
        {pick.itemId, pick.name, request.quantity, side.side, pick.productIndex, pick.stock});
    return {AddOutcome::Appended, side.message, row};
}

static QString CatalogueSideCode(const StringTable& catalogue, const QString& productIndex) {
    bool ok = false;
    const int row = productIndex.toInt(&ok);
    if (!ok || row < 0 || row >= catalogue.RowCount() || catalogue.ColCount() <= kPickSideCode)
        return QString();
    return catalogue.Cell(kPickSideCode, row);
}

static AddResult AppendFittingLine(StringTable& order, const AddRequest& request,
                                   const StringTable& catalogue) {
    if (order.RowCount() >= 2)
        return {AddOutcome::Refused,
                QStringLiteral("Atentie, aceata comanda cu MONTAJ nu poate contine mai mult de "
                               "doua articole...."),
                -1};
    if (request.chosenSide == LensSide::None)
        return {AddOutcome::Refused,
                QStringLiteral("Atentie, pentru acest tip de comanda trebuie ales ANOUL de montaj"),
                -1};
    const SideResolution side = ResolveSide(
        true, request.chosenSide, CatalogueSideCode(catalogue, request.pickedProductIndex));
    const int row = order.AppendRow({request.pickedItemId, request.searchText, request.quantity,
                                     side.side, request.pickedProductIndex, request.pick->stock});
    return {AddOutcome::Appended, side.message, row};
}

QStringList OrderLineHeaders() {
    return {"ItemId", "Nume Lentila", "Cant", "St/Dr", "IDXProdus", "Stoc"};
}

QString SideText(LensSide side) {
    switch (side) {
    case LensSide::Stang:
        return QStringLiteral("Stang");
    case LensSide::Drept:
        return QStringLiteral("Drept");
    case LensSide::None:
        break;
    }
    return QStringLiteral("N/A");
}

LensSide SideOfText(const QString& text) {
    if (text == u"Stang")
        return LensSide::Stang;
    if (text == u"Drept")
        return LensSide::Drept;
    return LensSide::None;
}

SideResolution ResolveSide(bool montajMode, LensSide chosen, const QString& sideCode) {
    const QString code = sideCode.trimmed().toUpper();
    if (montajMode && chosen == LensSide::Stang) {
        if (code.isEmpty() || code == u"L")
            return {SideText(LensSide::Stang), QString()};
        return {SideText(LensSide::Drept),
                TwoLines(QStringLiteral("Atentie, aceasta lentila este pentru ANOU Dreapta"),
                         QStringLiteral("Se va adauga in comanda pentru ANOU DR"))};
    }
    if (montajMode && chosen == LensSide::Drept) {
        if (code.isEmpty() || code == u"R")
            return {SideText(LensSide::Drept), QString()};
        return {SideText(LensSide::Stang),
                TwoLines(QStringLiteral("Atentie, aceasta lentila este pentru ANOU Stanga"),
                         QStringLiteral("Se va adauga in comanda pentru ANOU ST"))};
    }
    if (code.isEmpty())
        return {SideText(LensSide::None), QString()};
    return {SideText(code == u"L" ? LensSide::Stang : LensSide::Drept), QString()};
}

MontajSwitchDecision DecideMontajSwitch(bool ticked, int lineCount) {
    if (!ticked)
        return {MontajSwitchAction::LeaveFitting, QString()};
    if (lineCount < 3)
        return {MontajSwitchAction::EnterFitting, QString()};
    return {MontajSwitchAction::Refuse,
            TwoLines(QStringLiteral(
                         "Atentie, aceasta comanda nu poate contine mai mult de doua produse."),
                     QStringLiteral("Stergeti cel putin ") + QString::number(lineCount - 2) +
                         QStringLiteral(" produse din comanda..."))};
}

EntryControls EntryControlsFor(bool montajMode) {
    if (montajMode)
        return {true, false, QStringLiteral("1"), true};
    return {false, true, std::nullopt, false};
}

PickListRow PickListRowOf(const std::vector<QString>& cells) {
    return {CellOf(cells, kPickItemId), CellOf(cells, kPickName), CellOf(cells, kPickStock),
            CellOf(cells, kPickProductIndex), CellOf(cells, kPickSideCode)};
}

AddResult AddPickedProduct(StringTable& order, const AddRequest& request,
                           const StringTable& catalogue) {
    if (!request.pick || request.quantity.isEmpty())
        return {};
    if (order.ColCount() < kOrderLineColumns)
        order.SetColCount(kOrderLineColumns);
    if (request.montajMode)
        return AppendFittingLine(order, request, catalogue);
    return MergeOrAppend(order, request);
}

std::optional<int> WholeQuantity(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::vector<int> OrderGridColumnWidths(const StringTable& order) {
    return AutoColumnWidths(order, OrderLineHeaders());
}

LineEditPanel OpenLineEditPanel(const std::vector<QString>& line, bool montajMode,
                                int productCount) {
    LineEditPanel panel;
    if (CellOf(line, kLineItemId).isEmpty())
        return panel;
    panel.opens = true;
    bool ok = false;
    const int index = CellOf(line, kLineProductIndex).toInt(&ok);
    panel.productIndex = ok && index >= 0 && index < productCount ? index : -1;
    panel.quantity = CellOf(line, kLineQuantity);
    panel.side = SideOfText(CellOf(line, kLineSide));
    // A line with a side keeps its quantity; a line without one gets a side only when fitting.
    panel.quantityEnabled = panel.side == LensSide::None;
    panel.sidesEnabled = panel.side != LensSide::None || montajMode;
    return panel;
}

QRect CentredPanelGeometry(const QSize& clientSize, const QSize& panelSize) {
    return {(clientSize.width() - panelSize.width()) / 2,
            (clientSize.height() - panelSize.height()) / 2, panelSize.width(), panelSize.height()};
}

QRect LineEditPanelGeometry(const QSize& clientSize) {
    return CentredPanelGeometry(clientSize, {kPanelWidth, kPanelHeight});
}

std::optional<int> StoredRowNumber(const QString& text, int rowCount) {
    bool ok = false;
    const int row = text.toInt(&ok);
    return ok && row >= 0 && row < rowCount ? std::optional<int>(row) : std::nullopt;
}

std::vector<QString> ModifiedLine(const std::vector<QString>& line, const QString& item,
                                  int itemIndex, const QString& quantity, LensSide side) {
    std::vector<QString> modified = line;
    modified.resize(std::max<size_t>(modified.size(), kOrderLineColumns));
    if (itemIndex >= 0) {
        modified[kLineItemId] = CodedItemCode(item);
        modified[kLineName] = CodedItemName(item);
        modified[kLineProductIndex] = QString::number(itemIndex);
    }
    modified[kLineQuantity] = quantity;
    modified[kLineSide] = SideText(side);
    return modified;
}

void DeleteRow(int ARowIndex, StringTable& AGrid) {
    Assert(ARowIndex >= 0 && ARowIndex < AGrid.RowCount(), "DeleteRow: no such row");
    AGrid.DeleteRow(ARowIndex);
}
