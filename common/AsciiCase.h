#pragma once

#include <QString>

// Upper-cases a to z only: full Unicode upper-casing would also turn look-alikes such as U+017F
// into "S" and change accented letters.
QString AsciiUpper(QString text);
