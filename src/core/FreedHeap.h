#pragma once

// Hands memory that was freed back to the system. The allocator keeps freed pages, and those of a
// worker thread's arena, resident until asked; call this after work that frees megabytes at once
// (reading or saving a large record), never per small allocation.
void giveBackFreedHeap();
