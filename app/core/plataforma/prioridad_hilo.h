// Threads that work in the background below the interface's priority.
#pragma once

namespace tvx {

// The calling thread from now on gives way to the app's other threads, the UI thread above all,
// whenever they want the same core. For threads kept for such work only: where the system lets
// a program lower a thread's priority but not raise it again, the change stays with the thread.
void bajarPrioridadDelHilo();
// Lower still, for work nobody waits for as it runs (the catalog cache's writes): the thread
// takes a core when the app's other threads, the background ones too, leave it one.
void dejarHiloAlFondo();

} // namespace tvx
