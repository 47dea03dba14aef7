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
