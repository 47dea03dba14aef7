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

    QLabel* Label2;
    QLabel* Label1;
    QLineEdit* Edit1;
    StringGrid* StringGrid1;
    QPushButton* Button1;
    // Every row of the last successful download, never shown; the filter rebuilds StringGrid1
    // from it.
    StringTable StockMirror;

    void Edit1Typing();
    void StringGrid1DrawColumnCell(QPainter* painter, const QRect& cellRect, int col, int row);
    void Button1Click();

protected:
    void FormCreate() override;
};

extern TForm5* Form5;
