// Threads that work in the background below the interface's priority.
#pragma once

namespace tvx {

// The calling thread from now on gives way to the app's other threads, the UI thread above all,
// whenever they want the same core. For threads kept for such work only: where the system lets
// a program lower a thread's priority but not raise it again, the change stays with the thread.
void bajarPrioridadDelHilo();

} // namespace tvx
