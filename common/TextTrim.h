#pragma once

#include <QStringView>

#include <string_view>

// The text without the blanks and control characters at either end; inner ones stay.
QStringView TrimBlanksAndControls(QStringView text);
// The same on UTF-8 text.
std::string_view TrimBlanksAndControls(std::string_view utf8);
