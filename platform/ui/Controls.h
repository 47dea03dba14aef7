#pragma once

#include "ItemListModel.h"

#include <QSize>
#include <QStringList>

class QComboBox;
class QFrame;
class QPushButton;
class QWidget;
class StringGrid;

// A frame that groups controls, with no border of its own.
QFrame* Panel(QWidget* parent, const char* name);
// The same inside the style's panel border.
QFrame* BorderedPanel(QWidget* parent, const char* name);
// A bordered panel that floats above the form's other controls; it paints its own background.
QFrame* FloatingPanel(QWidget* parent, const char* name, QSize size);
// A push button named by its component name; its caption is what the user hears.
QPushButton* Button(const QString& text, const char* name, QWidget* parent);

// A grid named by its component name, for tests and the accessibility bus.
StringGrid* Grid(const char* name, QWidget* parent);

// A combo whose items come from code: a model of its own, so a refill is one reset, and no
// measuring of every item for its size.
QComboBox* ItemCombo(const char* name, QWidget* parent);

// The same for a long list whose items are made when shown (see ItemListModel).
QComboBox* LongItemCombo(const char* name, QWidget* parent);

// Qt selects the first item of a filled empty combo and says so; here code fills and nothing is
// selected, and no change handler runs.
void SetComboItems(QComboBox* combo, const QStringList& items);
// The same for a LongItemCombo.
void SetComboItems(QComboBox* combo, int count, ItemListModel::ItemAt itemAt);
// The items of a combo, as SetComboItems gave them.
QStringList ComboItems(const QComboBox* combo);

// Gives a floating panel a new width about its centre, so a centred panel stays centred.
void SetWidthAboutCentre(QWidget* panel, int width);
