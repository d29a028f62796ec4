#include "ui/Unit2.h"

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {}
