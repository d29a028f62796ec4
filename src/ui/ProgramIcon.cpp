#include "ui/ProgramIcon.h"

// The pictures are compiled into a static library, whose resources must be registered by name,
// outside any namespace.
static void LoadProgramIconResource() {
    Q_INIT_RESOURCE(About);
}

QIcon ProgramIcon() {
    LoadProgramIconResource();
    return QIcon(QStringLiteral(":/about/images/ProgramIcon.png"));
}
