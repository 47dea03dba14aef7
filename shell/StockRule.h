#pragma once

#include <string_view>

class QString;

// The catalogue's stock cell from the downloaded quantity text: the whole units before the first
// ".", or the value itself when it is a bare digit count; "0" for everything else.
QString StockCell(const QString& quantity);
// The same on UTF-8 text: a part of quantity, or "0".
std::string_view StockCell(std::string_view quantity);
