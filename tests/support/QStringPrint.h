// QString in failure messages as quoted text.
#pragma once

#include <QString>

#include <ostream>

// Failure messages show a QString as quoted text, not as a list of QChar bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
