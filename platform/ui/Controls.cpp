#include "Controls.h"

#include "Naming.h"
#include "StringGrid.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringListModel>

StringGrid* Grid(const char* name, QWidget* parent) {
    auto* grid = Named(new StringGrid(parent), name);
    grid->setAccessibleName(name);
    return grid;
}

QComboBox* ItemCombo(const char* name, QWidget* parent) {
    auto* combo = Named(new QComboBox(parent), name);
    combo->setModel(new QStringListModel(combo));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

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

QStringList ComboItems(const QComboBox* combo) {
    if (const auto* model = qobject_cast<const QStringListModel*>(combo->model()))
        return model->stringList();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

void SetWidthAboutCentre(QWidget* panel, int width) {
    panel->setGeometry(panel->x() + (panel->width() - width) / 2, panel->y(), width,
                       panel->height());
}
