#pragma once

class QString;

// The catalogue's stock cell from the downloaded quantity text: the whole units before the first
// ".", or the value itself when it is a bare digit count; "0" for everything else.
QString StockCell(const QString& quantity);
