#include "Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() {
    setObjectName("Form3");
    Form3 = this;
}

void TForm3::ResetForNewOrder() {
    Show();
}
