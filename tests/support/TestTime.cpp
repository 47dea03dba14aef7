// Wait limits for the tests, scaled by LENSORDERS_TIME_SCALE.
#include "TestTime.h"

#include <QByteArray>
#include <QtGlobal>

int TimeScale() {
    static const int scale = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("LENSORDERS_TIME_SCALE", &ok);
        return ok && value >= 1 ? value : 1;
    }();
    return scale;
}

int ScaledMs(int ms) {
    return ms * TimeScale();
}
