/*
 * Factories for frames, buttons, grids and combos, each named through Named, plus helpers that
 * refill a combo without selecting an item or raising signals and read its items back. Each combo
 * owns its model, so a refill is one model reset.
 */
#include "Controls.h"

#include "ItemListModel.h"
#include "Naming.h"
#include "StringGrid.h"

#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

QFrame* Panel(QWidget* parent, const char* name) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

QFrame* BorderedPanel(QWidget* parent, const char* name) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

QFrame* FloatingPanel(QWidget* parent, const char* name, QSize size) {
    QFrame* panel = BorderedPanel(parent, name);
    panel->setAutoFillBackground(true);
    panel->resize(size);
    return panel;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    return Named(new QPushButton(text, parent), name);
}

StringGrid* Grid(const char* name, QWidget* parent) {
    auto* grid = Named(new StringGrid(parent), name);
    grid->setAccessibleName(name);
    return grid;
}

// Reparenting hands the model to the combo, so it is destroyed with it. A minimum contents length
// of 12 sets the width without measuring any item.
static QComboBox* ComboOver(QAbstractItemModel* model, const char* name, QWidget* parent) {
    auto* combo = Named(new QComboBox(parent), name);
    combo->setModel(model);
    model->setParent(combo);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

QComboBox* ItemCombo(const char* name, QWidget* parent) {
    return ComboOver(new QStringListModel, name, parent);
}

QComboBox* LongItemCombo(const char* name, QWidget* parent) {
    QComboBox* combo = ComboOver(new ItemListModel, name, parent);
    // Items of one height: the list never measures every item.
    if (auto* list = qobject_cast<QListView*>(combo->view()))
        list->setUniformItemSizes(true);
    return combo;
}

// The combo must come from LongItemCombo: the model has to be an ItemListModel, which the
// assertion checks only in debug builds. The blocker keeps both the refill and the index reset
// from reaching change handlers.
void SetComboItems(QComboBox* combo, int count, ItemListModel::ItemAt itemAt) {
    const QSignalBlocker block(combo);
    auto* model = qobject_cast<ItemListModel*>(combo->model());
    Q_ASSERT(model);
    model->SetItems(count, std::move(itemAt));
    combo->setCurrentIndex(-1);
}

// A combo over a QStringListModel is refilled with one reset; any other combo is cleared and
// filled item by item.
void SetComboItems(QComboBox* combo, const QStringList& items) {
    const QSignalBlocker block(combo);
    auto* model = qobject_cast<QStringListModel*>(combo->model());
    if (model) {
        model->setStringList(items);
    } else {
        combo->clear();
        combo->addItems(items);
    }
    combo->setCurrentIndex(-1);
}

// Reads the model's list directly when there is one; otherwise it collects each item's text by
// index.
QStringList ComboItems(const QComboBox* combo) {
    if (const auto* model = qobject_cast<const QStringListModel*>(combo->model()))
        return model->stringList();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// The x moves by half the width change: x 100, width 200 set to 100 gives x 150, keeping the
// centre at 200. Integer division truncates, so an odd change loses half a pixel.
void SetWidthAboutCentre(QWidget* panel, int width) {
    panel->setGeometry(panel->x() + (panel->width() - width) / 2, panel->y(), width,
                       panel->height());
}
