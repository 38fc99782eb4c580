#pragma once

// Makes the application's style give each standard icon (the file dialog's folder and
// file icons, a message box's warning sign) as one icon for the run, drawn by the style
// it had. Qt's style makes a new icon at each ask, and every dialog asks anew: Qt then
// keeps each new icon's pixmaps under a name of their own, about 20 kB a save through
// the file dialog (bench/qt_save_memory.cpp, keys). Call once the application exists.
void KeepStandardIcons();
