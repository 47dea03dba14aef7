#include "FrameTypes.h"

const QStringList FrameTypes{"1.Shell",    "2.Metal",       "3.Combi",  "5.Rimless",
                             "6.Nylor",    "7.SPX",         "8.Kevlar", "9.Optyl",
                             "11.Pinfeel", "12.Pin-change", "13.Titan"};
