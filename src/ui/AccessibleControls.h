#pragma once

// Makes Qt's accessibility tree tell screen readers what the windows' controls are:
// - a drop-down list is announced by its accessible name, and its value text is the chosen item,
//   which is also its read-only text and the selected child of its list, and a change of choice is
//   announced (Qt's own interface names every list by its chosen item on Linux, so several lists
//   cannot be told apart);
// - a plain frame drawn as a line is a separator with no name, not a frame named after its group;
// - a tool bar lists only the controls it shows, not its hidden extension button.
// Installing twice has no further effect. Qt keeps the interface it made first for an object, and
// it makes one as soon as a control changes state, so install before the windows are built.
void InstallAccessibleControls();
