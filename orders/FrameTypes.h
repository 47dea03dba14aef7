#pragma once

#include <QStringList>

// The frame types a fitting order can name, as coded items; the new-order form and the order
// details offer the same list.
extern const QStringList FrameTypes;
