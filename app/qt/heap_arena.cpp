/*
 * Caps glibc's malloc at one arena, which the program's threads then share.
 */
#include "heap_arena.hpp"

#include <malloc.h>

void UseOneHeapArena() {
    mallopt(M_ARENA_MAX, 1);
}
