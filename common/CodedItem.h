#pragma once

#include <QString>

// A coded item is "code.name": the code is the text before the first ".", empty when there is no
// "."; the name is the text after that ".".
QString CodedItem(const QString& code, const QString& name);
QString CodedItemCode(const QString& item);
QString CodedItemName(const QString& item);
