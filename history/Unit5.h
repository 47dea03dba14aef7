#pragma once

#include "platform/ui/Form.h"

// The stock list.
class TForm5 : public Form {
    Q_OBJECT
public:
    TForm5();
};

extern TForm5* Form5;
