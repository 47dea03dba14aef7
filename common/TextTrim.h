#pragma once

#include <QStringView>

// The text without the blanks and control characters at either end; inner ones stay.
QStringView TrimBlanksAndControls(QStringView text);
