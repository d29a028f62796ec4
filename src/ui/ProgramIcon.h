#pragma once

#include <QIcon>

// The program's icon, 32 × 32 with a 64 × 64 picture for high-density screens.
QIcon ProgramIcon();
