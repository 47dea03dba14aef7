#pragma once

#include "common/StringTable.h"
#include "platform/ui/Form.h"

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class StringGrid;

// The stock list: the title with the date of the download, the filter field, the stock grid and
// "Iesire". The main menu's stock download fills both StringGrid1 and StockMirror and shows it.
class TForm5 : public Form {
    Q_OBJECT
public:
    TForm5();

    QLabel* Label2;          // "Stoc la data:", then the download's date
    QLabel* Label1;          // "Filtreaza"
    QLineEdit* Edit1;        // the filter
    StringGrid* StringGrid1; // the stock
    QPushButton* Button1;    // "Iesire"
    // Every row of the last successful download, never shown; the filter rebuilds StringGrid1
    // from it.
    StringTable StockMirror;

    void Edit1Typing(); // the filter typed
    // The grid's cell painter: odd rows banded.
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void Button1Click(); // "Iesire" tapped

protected:
    void FormCreate() override; // taken in: the grid's columns set up
};

extern TForm5* Form5;
