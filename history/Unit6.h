#pragma once

#include "platform/ui/Form.h"

// The order details.
class TForm6 : public Form {
    Q_OBJECT
public:
    TForm6();
};

extern TForm6* Form6;
