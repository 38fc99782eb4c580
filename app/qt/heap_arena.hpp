#pragma once

// Gives every thread of the program the one malloc arena, to be called before any
// thread starts. Each file dialog reads its folder on a thread of its own, which glibc
// gives an arena of its own; what the dialogs leave there fragments it a little more
// at every one (about 1 kB a save, bench/qt_save_memory.cpp). The program draws on one
// thread, so sharing the arena costs it nothing.
void UseOneHeapArena();
