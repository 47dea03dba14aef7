#pragma once

#include "platform/ui/Form.h"

// The new-order form.
class TForm3 : public Form {
    Q_OBJECT
public:
    TForm3();
    // Resets the controls for a new order after the reference download and shows the form.
    void ResetForNewOrder();
};

extern TForm3* Form3;
