// memory_return.h — memory that picture decodes held, freed and given back to the system off
// the main thread.
//
// Freeing a decoded picture (tens of megabytes of touched pages) and trimming the heap cost
// milliseconds each: on the main thread they would hold a frame up each time the pointer leaves
// a cell or a picture is opened. Whatever is handed here is destroyed on one thread of its own,
// in the order given, and the heap is trimmed once nothing more waits. The thread is started by
// the first hand-over and left as it is at the end of the program: nothing waits for it.
#pragma once

#include <memory>

// Destroys what held owns (its last owner then being that thread) and trims the heap, later.
void ReturnMemoryLater(std::shared_ptr<void> held);
