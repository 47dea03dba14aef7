#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QRect;
class QSize;
class StringTable;

// The cells of an OrderLine, one row of the order grid.
enum OrderLineColumn {
    kLineItemId = 0,
    kLineName = 1,
    kLineQuantity = 2,
    kLineSide = 3,
    kLineProductIndex = 4, // IDXProdus, hidden
    kLineStock = 5,
    kOrderLineColumns = 6,
};

// The pick list has the columns of ProductCatalogue, in the same order.
enum PickListColumn {
    kPickItemId = 0,
    kPickName = 1,
    kPickStock = 2,
    kPickProductIndex = 3,
    kPickSideCode = 4,
};

// The order grid's headers; their lengths are the columns' minimum widths.
QStringList OrderLineHeaders();

// A lens side: the choice of a pair of side buttons, or the side cell of a line.
enum class LensSide { None, Stang, Drept };

// "Stang", "Drept", or "N/A" for no side.
QString SideText(LensSide side);
// The side a line's cell names, compared exactly; anything else is None.
LensSide SideOfText(const QString& text);

struct SideResolution {
    QString side;    // the line's side cell
    QString message; // the correction shown to the agent, empty when the choice stands
};

// The side of an added line from the chosen side and the product's side code (trimmed and
// upper-cased first). Normal mode ignores the choice; fitting mode corrects a choice that the
// code contradicts. In fitting mode the caller refuses an add without a choice, so None there
// falls back to the normal rule.
SideResolution ResolveSide(bool montajMode, LensSide chosen, const QString& sideCode);

// Ticking or unticking "Are MONTAJ".
enum class MontajSwitchAction {
    EnterFitting,
    Refuse, // untick again, clear the frame type and the quantity, show the message
    LeaveFitting,
};

struct MontajSwitchDecision {
    MontajSwitchAction action = MontajSwitchAction::LeaveFitting;
    QString message;
};

MontajSwitchDecision DecideMontajSwitch(bool ticked, int lineCount);

// The entry controls beside "Add" that follow the mode.
struct EntryControls {
    bool frameTypeEnabled = false;       // ComboBox1 and Label5
    bool quantityEnabled = true;         // Edit1
    std::optional<QString> quantityText; // set into Edit1 when present
    bool sidesEnabled = false; // RadioButton1, RadioButton2; disabled ones are also unchecked
};

EntryControls EntryControlsFor(bool montajMode);

struct PickListRow {
    QString itemId;
    QString name;
    QString stock;
    QString productIndex;
    QString sideCode;
};

// Cells beyond the row's end read as empty.
PickListRow PickListRowOf(const std::vector<QString>& cells);

// What "Add" reads from the form.
struct AddRequest {
    bool montajMode = false;
    std::optional<PickListRow> pick; // the pick list's selected row, none when nothing is selected
    QString quantity;                // Edit1
    LensSide chosenSide = LensSide::None; // RadioButton1 / RadioButton2
    QString searchText;                   // Edit4
    QString pickedItemId;                 // PickedItemId
    QString pickedProductIndex;           // PickedProductIndex
};

enum class AddOutcome {
    Ignored,  // no pick or no quantity: nothing happens, no message
    Refused,  // a fitting rule said no
    Failed,   // a quantity that cannot be summed
    Appended, // a new line
    Merged,   // the quantity added to an existing line
};

struct AddResult {
    AddOutcome outcome = AddOutcome::Ignored;
    // The refusal, the failure, or the side correction of an appended line; empty when none.
    QString message;
    int row = -1; // the appended or merged line

    bool Completed() const {
        return outcome == AddOutcome::Appended || outcome == AddOutcome::Merged;
    }
};

// Adds the picked product to order: in fitting mode as a new line after the refusals, in
// normal mode merged into the first line of the same ItemId or appended. The fitting side code
// is read from catalogue at PickedProductIndex. order is written only by a completed add.
AddResult AddPickedProduct(StringTable& order, const AddRequest& request,
                           const StringTable& catalogue);

// A quantity cell as a signed 32-bit whole number; none for anything else.
std::optional<int> WholeQuantity(const QString& text);

// A line's quantity with another added, both signed 32-bit whole numbers; when either is not
// one, or the sum leaves that range, no sum and the message saying so.
struct QuantitySum {
    std::optional<int> sum;
    QString message;
};
QuantitySum AddQuantities(const QString& lineText, const QString& addedText);

// The order grid's column widths: each column, hidden ones included, 12 pixels per character
// of the longer of its header and its longest trimmed cell.
std::vector<int> OrderGridColumnWidths(const StringTable& order);

// How the line-edit panel opens on a line.
struct LineEditPanel {
    bool opens = false;             // false when the line's ItemId is empty: nothing happens
    int productIndex = -1;          // the ComboBox2 item to select, -1 for none
    QString quantity;               // Edit3
    LensSide side = LensSide::None; // RadioButton3 / RadioButton4 to check; None unchecks both
    bool sidesEnabled = true;
    bool quantityEnabled = true;
};

// productCount is the number of items of the panel's product list.
LineEditPanel OpenLineEditPanel(const std::vector<QString>& line, bool montajMode,
                                int productCount);

// A panel of panelSize centred in a client area of clientSize.
QRect CentredPanelGeometry(const QSize& clientSize, const QSize& panelSize);
// The panel, 370 x 170, centred in a client area of that size.
QRect LineEditPanelGeometry(const QSize& clientSize);

// The row number stored in idxRow, when it names one of rowCount rows.
std::optional<int> StoredRowNumber(const QString& text, int rowCount);

// The line after "Modifica": the product of the selected coded item (its code and name, and
// its position as IDXProdus), the panel's quantity and side; the stock stays. With no item
// selected (itemIndex -1) the line keeps its product.
std::vector<QString> ModifiedLine(const std::vector<QString>& line, const QString& item,
                                  int itemIndex, const QString& quantity, LensSide side);

// Removes row ARowIndex of AGrid; the rows below move up. The row must exist.
void DeleteRow(int ARowIndex, StringTable& AGrid);
