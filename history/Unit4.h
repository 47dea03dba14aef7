#pragma once

#include "platform/ui/Form.h"

// The order list.
class TForm4 : public Form {
    Q_OBJECT
public:
    TForm4();
};

extern TForm4* Form4;
